// config.json of a WWIV 5 board: its four texts into the configuration record, the failures of a
// damaged file, the choice between CONFIG.DAT and config.json, and the load of either.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/config_dat.h"
#include "common/config_json.h"
#include "platform/folder_cache.h"
#include "platform/in_file.h"
#include "tests/support/e2e.h"
#include "tools/bbs_writer.h"

namespace {

namespace fs = std::filesystem;

// A config.json as WWIV 5 writes it, with `members` inside its "config" object.
std::string ConfigJson(const std::string& members) {
  // The texts under test come last, after a comma, so `members` must hold at least one member and
  // have no comma at its end. The members before it are ones the decoder has to pass over.
  return "{\n  \"version\": 1,\n  \"config\": {\n    \"header\": {\"signature\": \"WWIV\", \"written_by_wwiv_num_version\": 550},\n"
         "    \"systempw\": \"SECRET\",\n    \"msgsdir\": \"msgs/\",\n    \"sl\": [{\"time_per_day\": 60, \"ability\": 0}],\n" +
         members + "\n  }\n}\n";
}

// Only the members, without braces, so that tests can place them in ConfigJson or in an object of
// their own.
const char kFull[] =
    "\"datadir\": \"data/\", \"systemname\": \"The Alcove\", \"systemphone\": \"555-123-4567\", "
    "\"sysopname\": \"Orlath\"";

TEST(ConfigJson, ReadsTheFourTexts) {
  ConfigRec c;
  std::string why;
  ASSERT_TRUE(DecodeConfigJson(ConfigJson(kFull), &c, &why)) << why;
  EXPECT_EQ(c.datadir, "data/");
  EXPECT_EQ(c.systemname, "The Alcove");
  EXPECT_EQ(c.systemphone, "555-123-4567");
  EXPECT_EQ(c.sysopname, "Orlath");
}

TEST(ConfigJson, TextsTable) {
  struct Case {
    const char* what;
    std::string members;
    std::string datadir, systemname, systemphone, sysopname;
  };
  // The datadir field holds 80 characters with its separator. 79 and a slash just fit; with 80 and
  // no slash, the last character gives way to the separator.
  const std::string d79(79, 'd'), d80(80, 'd');
  // A datadir without a final separator gets a backslash if it has only backslashes, otherwise a
  // slash. An empty one stays empty, since a lone slash would name the root folder. The other
  // texts are cut to 50, 12 and 50 characters after conversion, and a NUL ends a text early.
  const Case cases[] = {
      {"absent texts are empty", "\"systemname\": \"Only Name\"", "", "Only Name", "", ""},
      {"relative datadir gets its slash", "\"datadir\": \"data\"", "data/", "", "", ""},
      {"DOS datadir gets a backslash", "\"datadir\": \"C:\\\\WWIV\\\\DATA\"", "C:\\WWIV\\DATA\\", "", "", ""},
      {"absolute datadir kept", "\"datadir\": \"/srv/bbs/data/\"", "/srv/bbs/data/", "", "", ""},
      {"mixed separators get a slash", "\"datadir\": \"C:\\\\bbs/data\"", "C:\\bbs/data/", "", "", ""},
      {"empty datadir stays empty", "\"datadir\": \"\"", "", "", "", ""},
      {"datadir of 80 with its separator", "\"datadir\": \"" + d79 + "/\"", d79 + "/", "", "", ""},
      {"datadir of 80 without one", "\"datadir\": \"" + d80 + "\"", d79 + "/", "", "", ""},
      {"datadir too long", "\"datadir\": \"" + d80 + "dd/\"", d79 + "/", "", "", ""},
      {"texts cut to their fields",
       "\"systemname\": \"" + std::string(60, 'n') + "\", \"systemphone\": \"1-800-555-0100-22\", \"sysopname\": \"" +
           std::string(51, 's') + "\"",
       "", std::string(50, 'n'), "1-800-555-01", std::string(50, 's')},
      {"UTF-8 becomes CP437", "\"systemname\": \"Caf\u00e9 \u2591 \u20ac\", \"sysopname\": \"J\\u00fcrgen\"", "",
       "Caf\x82 \xb0 ?", "", "J\x81rgen"},
      {"colour codes and a NUL", "\"systemname\": \"\\u00035Red\", \"sysopname\": \"ab\\u0000cd\"", "",
       "\x03" "5Red", "", "ab"},
      {"the last of a repeated member", "\"sysopname\": \"First\", \"sysopname\": \"Second\"", "", "", "", "Second"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A new record for each case, so that a text left over from the case before cannot pass for
    // one that was read.
    ConfigRec c;
    std::string why;
    ASSERT_TRUE(DecodeConfigJson(ConfigJson(k.members), &c, &why)) << why;
    EXPECT_EQ(c.datadir, k.datadir);
    EXPECT_EQ(c.systemname, k.systemname);
    EXPECT_EQ(c.systemphone, k.systemphone);
    EXPECT_EQ(c.sysopname, k.sysopname);
  }
}

TEST(ConfigJson, OtherMembersAndVersionAreNotLookedAt) {
  // Only direct members of "config" count. The number under "extra" and the array under "newuser"
  // are also called datadir, and would fail as "not a text" if the decoder took them. The three
  // bytes at the start are the UTF-8 byte order mark.
  const std::string text = "\xEF\xBB\xBF{\"version\": 7, \"extra\": [[[{\"datadir\": 5}]]], \"config\": {" +
                           std::string(kFull) + ", \"newuser\": {\"datadir\": [1]}, \"max_dirs\": 64}}";
  ConfigRec c;
  std::string why;
  ASSERT_TRUE(DecodeConfigJson(text, &c, &why)) << why;
  EXPECT_EQ(c.datadir, "data/");
  EXPECT_EQ(c.sysopname, "Orlath");
}

TEST(ConfigJson, DamagedFilesFailWithTheirReason) {
  struct Case {
    std::string text;
    const char* why;
  };
  // Byte positions count from 1, and a text that ends too soon is reported one past its end: 80
  // bytes give byte 81. Comments and bytes that are not UTF-8 count as damage, and a null is
  // neither an object nor a text.
  const Case cases[] = {
      {"", "not JSON (error at byte 1)"},
      {"CONFIG\x1a\x00\x00", "not JSON (error at byte 1)"},
      {ConfigJson(kFull).substr(0, 80), "not JSON (error at byte 81)"},
      {ConfigJson(kFull) + "x", "not JSON"},
      {"{\"config\": {\"sysopname\": \"a\xff\"}}", "not JSON"},
      {"// a comment\n{\"config\": {}}", "not JSON"},
      {"[{\"config\": {}}]", "not a JSON object"},
      {"\"config\"", "not a JSON object"},
      {"{\"version\": 1}", "no \"config\" object"},
      {"{\"config\": [\"datadir\"]}", "\"config\" is not an object"},
      {"{\"config\": null}", "\"config\" is not an object"},
      {ConfigJson("\"datadir\": 5"), "\"datadir\" is not a text"},
      {ConfigJson("\"systemname\": [\"x\"]"), "\"systemname\" is not a text"},
      {ConfigJson("\"systemphone\": {}"), "\"systemphone\" is not a text"},
      {ConfigJson("\"datadir\": \"data/\", \"sysopname\": null"), "\"sysopname\" is not a text"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    ConfigRec c;
    // A failed decode must leave the record alone. The last case shows why fields cannot be stored
    // as they are met: its datadir is good and comes before the bad sysopname.
    c.datadir = "untouched";
    std::string why;
    EXPECT_FALSE(DecodeConfigJson(k.text, &c, &why));
    // Only the start of the reason is compared, so cases that give just "not JSON" accept any byte
    // position.
    EXPECT_EQ(why.substr(0, std::string(k.why).size()), k.why);
    EXPECT_EQ(c.datadir, "untouched");
  }
}

TEST(ConfigJson, ReadsAFileInPieces) {
  e2e::TempDir dir;
  // A member far larger than a piece read comes before the texts.
  const std::string text = "{\"notes\": \"" + std::string(300000, 'x') + "\", \"config\": {" + kFull + "}}";
  bbswriter::WriteFile(dir / "config.json", text);
  ConfigRec c;
  std::string why;
  ASSERT_TRUE(ReadConfigJson((dir / "config.json").string(), dosfs::Sharing::DenyReadWrite, &c, &why)) << why;
  EXPECT_EQ(c.datadir, "data/");
  EXPECT_EQ(c.systemphone, "555-123-4567");

  // The cut falls inside the long text of x's. The position reported must count from the start of
  // the file, not from the start of the piece last read.
  bbswriter::WriteFile(dir / "cut.json", text.substr(0, 200000));
  EXPECT_FALSE(ReadConfigJson((dir / "cut.json").string(), dosfs::Sharing::DenyReadWrite, &c, &why));
  EXPECT_EQ(why, "not JSON (error at byte 200001)");

  // A folder of that name must fail just as a missing file does, not read as an empty file.
  fs::create_directories(dir / "folder.json");
  for (const char* name : {"missing.json", "folder.json"}) {
    SCOPED_TRACE(name);
    // Clears the reason of the file before, which would otherwise satisfy the check even if
    // nothing were written.
    why.clear();
    EXPECT_FALSE(ReadConfigJson((dir / name).string(), dosfs::Sharing::DenyReadWrite, &c, &why));
    EXPECT_EQ(why, "cannot be opened");
  }
}

TEST(ConfigJson, BoardConfigFileTakesConfigDatFirst) {
  e2e::TempDir dir;
  const std::string folder = dir.path().string() + "/";
  EXPECT_EQ(BoardConfigFile(folder), folder + "CONFIG.DAT") << "neither: the one whose absence is reported";
  bbswriter::WriteFile(dir / "CONFIG.JSON", "{}");
  // The lookup above may have left a listing of the folder in the cache, in which the new file
  // does not appear.
  dosfs::ForgetListings();
  // The file on disk is CONFIG.JSON, yet the path comes back in the fixed spelling, config.json.
  EXPECT_EQ(BoardConfigFile(folder), folder + "config.json") << "found whatever its case";
  // Even an empty CONFIG.DAT is chosen: the choice rests on which files exist, not on what they
  // hold.
  bbswriter::WriteFile(dir / "config.dat", "");
  dosfs::ForgetListings();
  EXPECT_EQ(BoardConfigFile(folder), folder + "CONFIG.DAT");
}

// The load both programs use: CONFIG.DAT as its record, config.json through its reader, each failure
// with its reason.
TEST(BoardConfig, LoadsWhicheverFileItIsGiven) {
  e2e::TempDir dir;
  const std::string folder = dir.path().string() + "/";
  bbswriter::ConfigRec old;
  old.datadir = "DATA\\";
  old.systemname = "Old Board";
  bbswriter::WriteFile(dir / "CONFIG.DAT", bbswriter::EncodeConfig(old));
  bbswriter::WriteFile(dir / "config.json", ConfigJson(kFull));
  // A folder of its own keeps the damaged file apart from the good config.json.
  bbswriter::WriteFile(dir / "damaged" / "config.json", ConfigJson("\"datadir\": []"));
  dosfs::ForgetListings();
  struct Case {
    std::string file;
    const char* datadir;  // nothing read: null
    const char* why;
  };
  // The two missing files show that both readers give the same reason for a file that cannot be
  // opened.
  const Case cases[] = {
      {folder + "CONFIG.DAT", "DATA\\", ""},
      {folder + "config.json", "data/", ""},
      {folder + "damaged/config.json", nullptr, "\"datadir\" is not a text"},
      {folder + "missing/config.json", nullptr, "cannot be opened"},
      {folder + "missing/CONFIG.DAT", nullptr, "cannot be opened"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    std::string why;
    std::optional<ConfigRec> read = LoadBoardConfig(k.file, dosfs::Sharing::DenyReadWrite, 0, &why);
    // A null datadir marks a case that must fail, so there is no record to look at.
    if (!k.datadir) {
      EXPECT_FALSE(read);
      EXPECT_EQ(why, k.why);
      continue;
    }
    // ASSERT rather than EXPECT, because the lines below dereference the optional.
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->datadir, k.datadir);
    // Both files are in the same folder, and the system name shows which of them was really read.
    EXPECT_EQ(read->systemname, k.file.ends_with("CONFIG.DAT") ? "Old Board" : "The Alcove");
  }
  EXPECT_TRUE(IsConfigJson(folder + "config.json"));
  EXPECT_FALSE(IsConfigJson(folder + "CONFIG.DAT"));
}

}  // namespace
