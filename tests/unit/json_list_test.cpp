// The JSON file list, parsed back: every field against the events it was written from, the look-ups'
// fields only where they ran, CP437 text as UTF-8 with JSON's escaping, and the file written whole.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "lister/json_list.h"
#include "platform/out_file.h"
#include "tests/support/e2e.h"
#include "tests/support/listing_fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Builds small listings, feeds them as events to a JsonListWriter working on a real file in a
// temporary folder, and checks what comes out by parsing that file again. Writer() opens the file,
// Written() feeds and parses, and OneFile() wraps a single file for the tests about one member.
// Comparison is mostly on parsed values, so the spacing and member order of the written text go
// unchecked. The last test needs no writer: it checks the functions that turn BBS records into the
// structs the events carry.
std::unique_ptr<JsonListWriter> Writer(const fs::path& file) {
  auto out = dosfs::OutFile::Create(file.string());
  EXPECT_TRUE(out) << file;
  return out ? std::make_unique<JsonListWriter>(std::move(out)) : nullptr;
}

// The list written from these events, parsed.
json Written(const fixture::Listing& listing) {
  // Declared before the writer, so the writer goes first and the folder outlives the file open in
  // it.
  e2e::TempDir dir;
  auto writer = Writer(dir / "LIST.JSN");
  if (!writer) return json();
  // The file is read while the writer still lives, so the whole list must be in place by the time
  // Feed returns, not only once the writer is destroyed.
  EXPECT_TRUE(fixture::Feed(listing, *writer));
  return json::parse(e2e::ReadFile(dir / "LIST.JSN"));  // throws on anything but JSON
}

// A listing of one directory holding the one file given.
fixture::Listing OneFile(const ListedFile& file, bool high_ascii = false) {
  fixture::Listing l;
  l.header.generated = e2e::kClock;
  l.header.high_ascii = high_ascii;
  fixture::Directory d;
  // In order: name, filename, path, whether it is on CD-ROM, and the number of files, which has to
  // match the one file added below.
  d.event = ListedDirectory{"Dir", "DIR", "C:\\DIR\\", false, 1};
  fixture::File f;
  f.event = file;
  d.files.push_back(f);
  l.directories.push_back(d);
  l.totals.files = 1;
  return l;
}

TEST(JsonList, EveryFieldAsTheEventsTellIt) {
  const fixture::Listing l = fixture::DemoListing();
  const json j = Written(l);

  EXPECT_EQ(j["bbs"]["name"], "Café Terminus BBS");
  EXPECT_EQ(j["bbs"]["phone"], "555-867-5309");
  EXPECT_EQ(j["bbs"]["sysop"], "René the SysOp");
  EXPECT_EQ(j["generated"], "2023-11-14T22:13:20+00:00");  // TZ=UTC
  // Without an age limit the member is left out altogether, rather than written as 0 or null.
  EXPECT_FALSE(j.contains("days"));

  // An ASSERT, because the loop indexes the parsed array by the fixture's positions; a short array
  // must stop the test here.
  ASSERT_EQ(j["directories"].size(), l.directories.size());
  uint64_t bytes = 0;
  for (size_t d = 0; d < l.directories.size(); ++d) {
    const fixture::Directory& want = l.directories[d];
    const json& got = j["directories"][d];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(got["name"], want.name);
    EXPECT_EQ(got["filename"], want.event.filename);
    EXPECT_EQ(got["path"], want.event.path);
    EXPECT_EQ(got["cdrom"], want.event.cdrom);
    ASSERT_EQ(got["files"].size(), want.files.size());
    for (size_t i = 0; i < want.files.size(); ++i) {
      const fixture::File& wf = want.files[i];
      const json& gf = got["files"][i];
      SCOPED_TRACE(wf.name);
      // The name and description are compared with expected texts the fixture keeps beside the
      // event, since the event's own are in record form: padded, CP437, with colour codes.
      EXPECT_EQ(gf["name"], wf.name);
      EXPECT_EQ(gf["size"], wf.event.numbytes);
      EXPECT_EQ(gf["description"], wf.description);
      ASSERT_EQ(gf["extended"].size(), wf.event.extended.size());
      EXPECT_EQ(gf["uploader"], wf.event.upby);
      EXPECT_EQ(gf["downloads"], wf.event.numdloads);
      // 1262304000 is midnight UTC on 2010-01-01; any other upload time in the fixture has to fall
      // on 2023-10-01.
      EXPECT_EQ(gf["uploaded"], wf.event.daten == 1262304000 ? "2010-01-01" : "2023-10-01");
      EXPECT_EQ(gf.contains("missing"), wf.event.existence_checked);
      if (wf.event.existence_checked) {
        EXPECT_EQ(gf["missing"], wf.event.missing);
      }
      EXPECT_EQ(gf.contains("real_size"), wf.event.size_checked);
      if (wf.event.size_checked) {
        // Three states: no member when the size was not looked up, null when it was but none was
        // found, else the number.
        if (wf.event.real_size)
          EXPECT_EQ(gf["real_size"], *wf.event.real_size);
        else
          EXPECT_TRUE(gf["real_size"].is_null());
      }
      EXPECT_EQ(gf.contains("gif"), wf.event.gif_checked);
      if (wf.event.gif_checked) {
        if (wf.event.gif.empty())
          EXPECT_TRUE(gf["gif"].is_null());
        else
          EXPECT_EQ(gf["gif"], wf.event.gif);
      }
      // A file found missing adds nothing to the byte total. For the others the size found on disk
      // wins over the size in the record, which counts only when there is no real size.
      if (!(wf.event.existence_checked && wf.event.missing))
        bytes += wf.event.real_size ? *wf.event.real_size : wf.event.numbytes;
    }
  }
  // The extended lines in UTF-8, box-drawing bytes and an empty line among them.
  EXPECT_EQ(j["directories"][0]["files"][0]["extended"],
            json::array({"Compresses files the way everybody does.", "", "  ╔═══╗", "  ║ZIP║", "  ╚═══╝"}));
  EXPECT_EQ(j["directories"][3]["files"], json::array());

  EXPECT_EQ(j["totals"]["files"], 6u);
  EXPECT_EQ(j["totals"]["files"], l.totals.files);
  EXPECT_EQ(j["totals"]["kilobytes"], l.totals.kilobytes);
  EXPECT_EQ(j["totals"]["bytes"], bytes);
  // The sum spelled out, 2696670, so that a change in the fixture or in the rule above cannot
  // shift both sides of the previous comparison unnoticed.
  EXPECT_EQ(bytes, 202574u + 2048u + 90000u + 2048u + 2400000u);
}

TEST(JsonList, AgeLimitIsTold) {
  fixture::Listing l = fixture::DemoListing();
  l.header.days = 30;
  EXPECT_EQ(Written(l)["days"], 30);
}

// The description as the report writes it: colour codes out, /H's blanks, CR and LF dropped; every
// text byte as its CP437 glyph; quotes and backslashes escaped.
TEST(JsonList, TextIsTheReportsInUtf8) {
  struct Case {
    const char* description;
    bool high_ascii;
    const char* want;
  };
  // A colour code is 03h and the byte after it; a lone 03h at the end goes too. The literals are
  // split after \x03 where the next character is a hex digit, or the escape would swallow it. With
  // high_ascii set, control and high bytes become blanks instead of glyphs: in the tab case the
  // tab, 82h and CR each give one, so CR is not dropped there. The last case shows that colour
  // pairs go before blanking, else 82h would leave a blank.
  const Case cases[] = {
      {"plain text", false, "plain text"},
      {"\x03" "1red\x03" "nyellow", false, "redyellow"},
      {"ends on a code\x03", false, "ends on a code"},
      {"say \"hi\" \\ there", false, "say \"hi\" \\ there"},
      {"caf\x82 \xE1 \xB0\xB1\xB2 \xFB", false, "café ß ░▒▓ √"},
      {"line\r\nend", false, "lineend"},
      {"\x01\x02\x7F", false, "☺☻⌂"},
      {"tab\there", false, "tab○here"},
      {"tab\there \x82\r", true, "tab here   "},
      {"\x03\x82kept", true, "kept"},  // the byte after 03h goes with it
  };
  for (const Case& c : cases) {
    ListedFile f;
    f.filename = "A       .B  ";
    f.description = c.description;
    const json j = Written(OneFile(f, c.high_ascii));
    EXPECT_EQ(j["directories"][0]["files"][0]["description"], c.want) << c.description;
  }
  // Texts of the other fields are converted and escaped alike.
  ListedFile f;
  // A padded record name: the blanks before the dot and at the end go, while the quote, the
  // backslash and the high bytes stay and are converted.
  f.filename = "\"Q\\\x82 .\x9B  ";
  f.upby = "J\x94rg \"the\" \\ uploader";
  f.extended = {"\x9C 5 \"each\"", "\\"};
  f.gif_checked = true;
  f.gif = "(1x1 -- 2 colors) \x81";
  // Copied out of the temporary that Written returns; a reference into it would dangle after this
  // statement.
  const json file = Written(OneFile(f))["directories"][0]["files"][0];
  EXPECT_EQ(file["name"], "\"Q\\é.¢");
  EXPECT_EQ(file["uploader"], "Jörg \"the\" \\ uploader");
  EXPECT_EQ(file["extended"], json::array({"£ 5 \"each\"", "\\"}));
  EXPECT_EQ(file["gif"], "(1x1 -- 2 colors) ü");
}

// Each look-up's field is there only when the look-up ran for the file.
TEST(JsonList, LookUpFieldsOnlyWhereTheyRan) {
  struct Case {
    bool existence, missing, size;
    std::optional<uint64_t> real_size;
    bool gif_checked;
    const char* gif;
    const char* want;  // the file's look-up members, in order
  };
  // 5000000000 does not fit in 32 bits, so a narrowed size would show. The parser's objects keep
  // their members sorted by name, hence gif, missing, real_size whatever order the file has. The
  // last raw string needs its own delimiter because the text itself holds a bracket followed by a
  // quote.
  const Case cases[] = {
      {false, false, false, std::nullopt, false, "", "{}"},
      {true, false, false, std::nullopt, false, "", R"({"missing":false})"},
      {true, true, false, std::nullopt, false, "", R"({"missing":true})"},
      {false, false, true, 5000000000ull, false, "", R"({"real_size":5000000000})"},
      {false, false, true, std::nullopt, false, "", R"({"real_size":null})"},
      {false, false, false, std::nullopt, true, "", R"({"gif":null})"},
      {true, true, true, std::nullopt, true, "(2x2 -- 4 colors)",
       R"j({"gif":"(2x2 -- 4 colors)","missing":true,"real_size":null})j"},
  };
  for (const Case& c : cases) {
    ListedFile f;
    f.filename = "PIC     .GIF";
    f.existence_checked = c.existence;
    f.missing = c.missing;
    f.size_checked = c.size;
    f.real_size = c.real_size;
    f.gif_checked = c.gif_checked;
    f.gif = c.gif;
    json file = Written(OneFile(f))["directories"][0]["files"][0];
    // erase returns the number of members removed, so this proves that each is present and at the
    // same time strips it, leaving only the look-ups' members for the exact comparison.
    for (const char* always : {"name", "size", "description", "extended", "uploader", "downloads", "uploaded"})
      EXPECT_EQ(file.erase(always), 1u) << always;
    EXPECT_EQ(file.dump(), c.want);
  }
}

TEST(JsonList, NoDirectoryAndEmptyDirectoriesAreValid) {
  fixture::Listing none;
  none.header.generated = e2e::kClock;
  const json j = Written(none);
  EXPECT_EQ(j["directories"], json::array());
  EXPECT_EQ(j["totals"], json::parse(R"({"files":0,"bytes":0,"kilobytes":0})"));

  // Directories with no file events between them: the separators and closing brackets have to come
  // out right for the text to parse at all.
  fixture::Listing two = none;
  two.directories.resize(2);
  two.directories[0].event.name = "One";
  two.directories[1].event.name = "Two";
  const json k = Written(two);
  ASSERT_EQ(k["directories"].size(), 2u);
  EXPECT_EQ(k["directories"][1]["name"], "Two");
  EXPECT_EQ(k["directories"][1]["files"], json::array());
}

TEST(ListedFileOf, TakesTheRecordsFields) {
  // Values at the edges: 65535 is the largest 16-bit count and 4000000000 lies beyond a signed
  // 32-bit time, so a signed or narrower field on the way would change them.
  UploadsRec rec;
  rec.filename = "GAME    .ZIP";
  rec.description = "\x03" "1A game";
  rec.upby = "SOMEONE #3";
  rec.numdloads = 65535;
  rec.daten = 4000000000u;
  rec.numbytes = 123456;
  const ListedFile f = ListedFileOf(rec);
  EXPECT_EQ(f.filename, rec.filename);
  // The colour code is still there: the record's text is copied raw, and conversion is left to the
  // writer.
  EXPECT_EQ(f.description, rec.description);
  EXPECT_EQ(f.upby, rec.upby);
  EXPECT_EQ(f.numdloads, 65535);
  EXPECT_EQ(f.daten, 4000000000u);
  EXPECT_EQ(f.numbytes, 123456u);
  // The look-ups have not run at this point, so their flags must start false, or the list would
  // carry members nobody filled.
  EXPECT_FALSE(f.existence_checked || f.size_checked || f.gif_checked);

  DirectoryRec dir;
  dir.name = "Games";
  dir.filename = "GAMES";
  dir.path = "D:\\GAMES\\";
  // The file count and the CD-ROM flag come from the caller, not from the record.
  const ListedDirectory d = ListedDirectoryOf(dir, 17, true);
  EXPECT_EQ(d.name, "Games");
  EXPECT_EQ(d.filename, "GAMES");
  EXPECT_EQ(d.path, "D:\\GAMES\\");
  EXPECT_TRUE(d.cdrom);
  EXPECT_EQ(d.files, 17u);

  ConfigRec cfg;
  cfg.systemname = "BBS";
  cfg.systemphone = "555";
  cfg.sysopname = "Op";
  const ListingHeader h = ListingHeaderOf(cfg, 42);
  EXPECT_EQ(h.systemname, "BBS");
  EXPECT_EQ(h.systemphone, "555");
  EXPECT_EQ(h.sysopname, "Op");
  EXPECT_EQ(h.generated, 42);
}

}  // namespace
