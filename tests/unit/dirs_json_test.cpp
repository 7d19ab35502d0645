// dirs.json of a WWIV 5 board: its entries into directory records, the access expressions, and the
// failures of a damaged file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/dirs_json.h"

namespace {

// A dirs.json holding these entries (each a JSON object's text).
std::string TableText(const std::string& entries) { return "{\n  \"dirs\": [\n" + entries + "\n  ]\n}\n"; }

// The entries carry no brackets of their own, so a test can put more after them. The raw string
// keeps each doubled backslash as JSON text, and decoding turns it into one.
const char kThree[] = R"(
    {"name": "Sysop", "filename": "sysop", "path": "files/sysop/", "acs": "user.dsl >= 255",
     "maxfiles": 50, "mask": 0, "area_tags": [{"net_num": 0, "area_tag": "SYSOP"}]},
    {"name": "Games", "filename": "games", "path": "C:\\WWIV\\FILES\\GAMES\\", "acs": "",
     "maxfiles": 500, "mask": 64, "area_tags": []},
    {"name": "Adults", "filename": "adult", "path": "/srv/bbs/files/adult/",
     "acs": "user.dsl >= 50 && user.age >= 18 && user.dar == 'B'", "maxfiles": 65535, "mask": 0,
     "conf": {"key": "A"}})";

TEST(DirsJson, EntriesInTableOrder) {
  DirsJson table;
  std::string why;
  // TableText opens with a brace. substr(1) drops it so that a version member can stand before
  // "dirs" in the same object.
  ASSERT_TRUE(DecodeDirsJson("{\"version\": 2, " + TableText(kThree).substr(1), &table, &why)) << why;
  ASSERT_EQ(table.dirs.size(), 3u);
  EXPECT_FALSE(table.acs_not_understood);
  const DirectoryRec& sysop = table.dirs[0];
  EXPECT_EQ(sysop.name, "Sysop");
  EXPECT_EQ(sysop.filename, "sysop");
  EXPECT_EQ(sysop.path, "files/sysop/");
  EXPECT_EQ(sysop.dsl, 255);
  EXPECT_EQ(sysop.maxfiles, 50);
  const DirectoryRec& games = table.dirs[1];
  EXPECT_EQ(games.path, "C:\\WWIV\\FILES\\GAMES\\");
  EXPECT_EQ(games.dsl, 0);
  EXPECT_EQ(games.mask, kDirMaskCdrom);
  const DirectoryRec& adult = table.dirs[2];
  EXPECT_EQ(adult.filename, "adult");
  EXPECT_EQ(adult.dsl, 50);
  EXPECT_EQ(adult.age, 18);
  // The letter becomes a bit counted from 'A': 'B' is 1 << 1, which is 0x0002.
  EXPECT_EQ(adult.dar, 0x0002);
  EXPECT_EQ(adult.maxfiles, 65535);
  // This entry has a conf object and no area_tags; neither leaves anything in type.
  EXPECT_EQ(adult.type, 0);
}

TEST(DirsJson, EntryFieldsTable) {
  // Fields an entry leaves out are expected empty or zero, so each row also shows that nothing
  // else was set. dsl and age are one byte wide, the other numbers two.
  struct Case {
    const char* what;
    std::string entry;
    std::string name, filename, path;
    uint8_t dsl, age;
    uint16_t dar, maxfiles, mask;
    bool understood;
  };
  // The long texts keep their first 40, 8 and 80 characters: "longdatafile" ends as "longdata". In
  // the UTF-8 row ü becomes 0x81 and the double bar 0xba, while the euro sign, which CP437 lacks,
  // becomes a question mark. Where acs is present, even empty, the older numbers are ignored: dsl
  // 90 gives way to 10, and age 40 to 0. With && the part that was read still counts (dsl 20), but
  // with || nothing does, so dar stays 0. A repeated member is judged by its last value, so the
  // text "x" for dsl does no harm before 7.
  const Case cases[] = {
      {"nothing given", "{}", "", "", "", 0, 0, 0, 0, 0, true},
      {"texts cut to their fields",
       "{\"name\": \"" + std::string(45, 'N') + "\", \"filename\": \"longdatafile\", \"path\": \"" +
           std::string(90, 'p') + "\"}",
       std::string(40, 'N'), "longdata", std::string(80, 'p'), 0, 0, 0, 0, 0, true},
      {"UTF-8 becomes CP437", "{\"name\": \"M\u00fcsik \u2551 \u20ac\"}", "M\x81sik \xba ?", "", "", 0, 0, 0, 0, 0,
       true},
      {"older numbers", "{\"dsl\": 30, \"age\": 21, \"dar\": 5, \"maxfiles\": 100, \"mask\": 64}", "", "", "", 30, 21,
       5, 100, 64, true},
      {"the acs holds over the numbers", "{\"acs\": \"user.dsl >= 10\", \"dsl\": 90, \"age\": 40, \"dar\": 3}", "",
       "", "", 10, 0, 0, 0, 0, true},
      {"an empty acs asks for nothing", "{\"acs\": \"\", \"dsl\": 90}", "", "", "", 0, 0, 0, 0, 0, true},
      {"a condition not read", "{\"acs\": \"user.dsl >= 20 && user.sl >= 30\"}", "", "", "", 20, 0, 0, 0, 0, false},
      {"an alternative", "{\"acs\": \"user.dar == 'C' || user.sl >= 30\"}", "", "", "", 0, 0, 0, 0, 0, false},
      {"largest values", "{\"dsl\": 255, \"age\": 255, \"dar\": 65535, \"maxfiles\": 65535, \"mask\": 65535}", "", "",
       "", 255, 255, 65535, 65535, 65535, true},
      {"the last of a repeated member", "{\"name\": \"old\", \"name\": \"new\", \"dsl\": \"x\", \"dsl\": 7}", "new", "",
       "", 7, 0, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DirsJson table;
    std::string why;
    ASSERT_TRUE(DecodeDirsJson(TableText(c.entry), &table, &why)) << why;
    // An ASSERT here ends the test before dirs[0] is read from an empty table.
    ASSERT_EQ(table.dirs.size(), 1u);
    const DirectoryRec& d = table.dirs[0];
    EXPECT_EQ(d.name, c.name);
    EXPECT_EQ(d.filename, c.filename);
    EXPECT_EQ(d.path, c.path);
    EXPECT_EQ(d.dsl, c.dsl);
    EXPECT_EQ(d.age, c.age);
    EXPECT_EQ(d.dar, c.dar);
    EXPECT_EQ(d.maxfiles, c.maxfiles);
    EXPECT_EQ(d.mask, c.mask);
    EXPECT_EQ(table.acs_not_understood, !c.understood);
  }
}

TEST(DirsJson, OneExpressionNotUnderstoodMarksTheTable) {
  DirsJson table;
  std::string why;
  // The fourth entry follows the three after a comma. An unread expression does not fail the
  // decoding; it sets one flag for the whole table, which does not say which entry was meant.
  ASSERT_TRUE(DecodeDirsJson(TableText(std::string(kThree) + ", {\"acs\": \"user.regnum == 'true'\"}"), &table, &why));
  EXPECT_EQ(table.dirs.size(), 4u);
  EXPECT_TRUE(table.acs_not_understood);
  EXPECT_EQ(AcsNotUnderstoodLine("data/dirs.json"),
            "ERR: Some access expressions in data/dirs.json were not fully understood; the rest counts as no "
            "restriction.");
}

TEST(DirsJson, EmptyTable) {
  DirsJson table;
  // Two records are there beforehand, so an empty result proves that decoding replaces the old
  // contents and does not add to them.
  table.dirs.resize(2);
  std::string why;
  ASSERT_TRUE(DecodeDirsJson("{\"dirs\": []}", &table, &why)) << why;
  EXPECT_TRUE(table.dirs.empty());
}

TEST(DirsJson, DamagedFilesFailWithTheirReason) {
  struct Case {
    std::string text;
    const char* why;
  };
  // Byte positions and entry numbers count from 1. Text that stops too soon is reported one past
  // its end: nothing at all gives byte 1, and 100 bytes give byte 101. Rows with a bare "not JSON"
  // leave the position open. The last row shows that a number is still checked when an acs
  // overrides it.
  const Case cases[] = {
      {"", "not JSON (error at byte 1)"},
      {TableText(kThree).substr(0, 100), "not JSON (error at byte 101)"},
      {"{\"dirs\": [{\"name\": \"a\xc3\"}]}", "not JSON"},
      {"{\"dirs\": [{\"name\": \"a\"},]}", "not JSON"},
      {"[{\"name\": \"a\"}]", "not a JSON object"},
      {"{\"version\": 1}", "no \"dirs\" array"},
      {"{\"dirs\": {\"name\": \"a\"}}", "\"dirs\" is not an array"},
      {"{\"dirs\": null}", "\"dirs\" is not an array"},
      {TableText("{}, 5"), "entry 2 is not an object"},
      {TableText("[]"), "entry 1 is not an object"},
      {TableText("{}, {}, {\"name\": 5}"), "entry 3: \"name\" is not a text"},
      {TableText("{\"filename\": null}"), "entry 1: \"filename\" is not a text"},
      {TableText("{\"path\": [\"files/\"]}"), "entry 1: \"path\" is not a text"},
      {TableText("{\"acs\": 50}"), "entry 1: \"acs\" is not a text"},
      {TableText("{\"dsl\": 256}"), "entry 1: \"dsl\" is not a whole number from 0 to 255"},
      {TableText("{\"age\": -1}"), "entry 1: \"age\" is not a whole number from 0 to 255"},
      {TableText("{\"dsl\": 20.5}"), "entry 1: \"dsl\" is not a whole number from 0 to 255"},
      {TableText("{\"dsl\": \"50\"}"), "entry 1: \"dsl\" is not a whole number from 0 to 255"},
      {TableText("{\"dar\": 65536}"), "entry 1: \"dar\" is not a whole number from 0 to 65535"},
      {TableText("{\"maxfiles\": true}"), "entry 1: \"maxfiles\" is not a whole number from 0 to 65535"},
      {TableText("{\"mask\": 1e99}"), "entry 1: \"mask\" is not a whole number from 0 to 65535"},
      {TableText("{\"acs\": \"\", \"dsl\": -5}"), "entry 1: \"dsl\" is not a whole number from 0 to 255"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    DirsJson table;
    // The marked record shows that a failed decoding leaves the caller's table as it was, even
    // when good entries came before the bad one.
    table.dirs.resize(1);
    table.dirs[0].name = "untouched";
    std::string why;
    EXPECT_FALSE(DecodeDirsJson(k.text, &table, &why));
    // Only as much of the reason as the row gives is compared, so a row may leave out the byte
    // position.
    EXPECT_EQ(why.substr(0, std::string(k.why).size()), k.why);
    ASSERT_EQ(table.dirs.size(), 1u);
    EXPECT_EQ(table.dirs[0].name, "untouched");
  }
}

// n empty entries.
std::string Entries(uint32_t n) {
  std::string s;
  // Each entry takes two characters and all but the first a comma, 3n - 1 in all; three entries
  // give "{},{},{}".
  s.reserve(n * 3);
  for (uint32_t i = 0; i < n; ++i) s += i ? ",{}" : "{}";
  return s;
}

TEST(DirsJson, AtMostSixtyFiveThousandFiveHundredThirtyFiveDirectories) {
  DirsJson table;
  std::string why;
  ASSERT_TRUE(DecodeDirsJson(TableText(Entries(kMaxJsonDirectories)), &table, &why)) << why;
  EXPECT_EQ(table.dirs.size(), kMaxJsonDirectories);
  // One entry over the limit fails the whole file; the table is not cut to the first 65535.
  EXPECT_FALSE(DecodeDirsJson(TableText(Entries(kMaxJsonDirectories + 1)), &table, &why));
  EXPECT_EQ(why, "more than 65535 directories");
  // Long arrays elsewhere are no directories; a repeated "dirs" counts afresh.
  const std::string other = "{\"other\": [" + Entries(kMaxJsonDirectories + 10) + "], \"dirs\": [" +
                            Entries(kMaxJsonDirectories) + "], \"x\": 1, \"dirs\": [" + Entries(3) + "]}";
  // Added together, the two "dirs" arrays would hold 65538 entries and break the limit. The second
  // replaces the first, leaving 3.
  ASSERT_TRUE(DecodeDirsJson(other, &table, &why)) << why;
  EXPECT_EQ(table.dirs.size(), 3u);
}

TEST(DirsJson, DeepNestingIsPassedOver) {
  // At 100000 levels, a parser that called itself for each bracket could run out of stack.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  DirsJson table;
  std::string why;
  // The nesting stands once beside "dirs" and once inside an entry. The dsl after it shows that
  // reading picks up again at the right place.
  ASSERT_TRUE(DecodeDirsJson("{\"x\": " + deep + ", \"dirs\": [{\"area_tags\": " + deep + ", \"dsl\": 9}]}", &table, &why))
      << why;
  ASSERT_EQ(table.dirs.size(), 1u);
  EXPECT_EQ(table.dirs[0].dsl, 9);
  // Where a text is expected, the outermost bracket already decides the answer, however deep the
  // rest goes.
  EXPECT_FALSE(DecodeDirsJson("{\"dirs\": [{\"name\": " + deep + "}]}", &table, &why));
  EXPECT_EQ(why, "entry 1: \"name\" is not a text");
  // Here the outermost bracket is taken as the "dirs" array itself, so the complaint is about its
  // first element, which is another array.
  EXPECT_FALSE(DecodeDirsJson("{\"dirs\": " + deep + "}", &table, &why));
  EXPECT_EQ(why, "entry 1 is not an object");
}

}  // namespace
