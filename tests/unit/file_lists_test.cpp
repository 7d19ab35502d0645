// What the HTML and JSON lists share: written whole (the old file until Finish), plain file names, the
// colours of WWIV codes, ISO times in the local zone.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "lister/html_list.h"
#include "lister/json_list.h"
#include "lister/list_feed.h"
#include "lister/list_text.h"
#include "platform/out_file.h"
#include "tests/support/e2e.h"
#include "tests/support/listing_fixture.h"
#include "tests/support/local_zone.h"

namespace {

namespace fs = std::filesystem;

struct Kind {
  const char* name;
  std::function<std::unique_ptr<ListingSink>(std::unique_ptr<dosfs::OutFile>)> make;
  const char* starts;  // how a complete list begins
};

const Kind kKinds[] = {
    {"HTML", [](auto out) { return std::make_unique<HtmlListWriter>(std::move(out)); }, "<!DOCTYPE html>\n"},
    {"JSON", [](auto out) { return std::make_unique<JsonListWriter>(std::move(out)); }, "{\n  \"bbs\": "},
};

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every event but Finish.
void FeedAllButFinish(const fixture::Listing& l, ListingSink& sink) {
  sink.Header(l.header);
  for (const fixture::Directory& d : l.directories) {
    sink.Directory(d.event);
    for (const fixture::File& f : d.files) sink.File(f.event);
  }
  sink.Totals(l.totals);
}

TEST(FileLists, ReplaceTheOldFileOnlyAtFinish) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    e2e::TempDir dir;
    const fs::path target = dir / "FILES.OUT";
    std::ofstream(target) << "old list";
    {
      auto out = dosfs::OutFile::Create(target.string());
      ASSERT_TRUE(out);
      auto sink = kind.make(std::move(out));
      FeedAllButFinish(fixture::DemoListing(), *sink);
      EXPECT_EQ(e2e::ReadFile(target), "old list");
      ASSERT_TRUE(sink->Finish());
      EXPECT_EQ(sink->error(), 0);
    }
    const std::string list = e2e::ReadFile(target);
    EXPECT_EQ(list.rfind(kind.starts, 0), 0u) << list.substr(0, 40);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"FILES.OUT"});
  }
}

// A run that ends before Finish (an error ended it) leaves the old list and no temporary file.
TEST(FileLists, UnfinishedListLeavesTheOldFile) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    e2e::TempDir dir;
    const fs::path target = dir / "FILES.OUT";
    std::ofstream(target) << "old list";
    {
      auto out = dosfs::OutFile::Create(target.string());
      ASSERT_TRUE(out);
      auto sink = kind.make(std::move(out));
      FeedAllButFinish(fixture::DemoListing(), *sink);
    }
    EXPECT_EQ(e2e::ReadFile(target), "old list");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"FILES.OUT"});
  }
}

// The demo listing and a directory of many files, enough for many of the feed's batches, with one
// extended description larger than a batch and files that begin near a batch's end.
fixture::Listing LongListing(bool high_ascii, bool long_form) {
  fixture::Listing l = fixture::DemoListing();
  l.header.high_ascii = high_ascii;
  l.header.long_form = long_form;
  fixture::Directory many;
  many.event = ListedDirectory{"Many <files> & more", "MANY", "C:\\FILES\\MANY\\", false, 4000};
  for (uint32_t i = 0; i < 4000; ++i) {
    fixture::File f;
    f.event.filename = "FILE" + std::to_string(10000 + i).substr(1) + ".ZIP";
    f.event.numbytes = i * 977;
    f.event.description = "File \x03" "3number\x03" "0 " + std::to_string(i) + " \xB0\x01 <&\"";
    f.event.upby = "UPLOADER #" + std::to_string(i % 17);
    f.event.numdloads = static_cast<uint16_t>(i % 300);
    f.event.daten = 1696118400 + i * 86400;
    for (uint32_t k = 0; k < i % 7; ++k) f.event.extended.push_back(std::string(10 + (i * 31 + k) % 150, 'a' + k));
    if (i == 2500)
      for (int k = 0; k < 40; ++k) f.event.extended.push_back(std::string(8000, static_cast<char>('A' + k % 26)));
    f.event.existence_checked = i % 3 == 0;
    f.event.missing = i % 9 == 0;
    f.event.size_checked = i % 4 == 0;
    if (i % 8 == 0) f.event.real_size = uint64_t{i} * 4096;
    f.event.gif_checked = i % 5 == 0;
    if (i % 10 == 0) f.event.gif = "(640x480 -- 256 colors)";
    many.files.push_back(std::move(f));
  }
  l.directories.insert(l.directories.begin() + 1, std::move(many));
  l.totals.files += 4000;
  return l;
}

// The lists fed through the feed (its batches made into text on other threads, written in order) are
// the lists written by calling the writers directly, byte for byte.
TEST(FileLists, FedThroughTheFeedAsWrittenDirectly) {
  for (const bool high_ascii : {false, true}) {
    for (const bool long_form : {false, true}) {
      const fixture::Listing l = LongListing(high_ascii, long_form);
      e2e::TempDir dir;
      ListFeed feed;
      std::vector<std::pair<fs::path, fs::path>> pairs;
      for (const Kind& kind : kKinds) {
        const fs::path direct = dir / (std::string(kind.name) + ".DIRECT");
        const fs::path fed = dir / (std::string(kind.name) + ".FED");
        auto out = dosfs::OutFile::Create(direct.string());
        ASSERT_TRUE(out);
        auto sink = kind.make(std::move(out));
        ASSERT_TRUE(fixture::Feed(l, *sink)) << kind.name;
        auto fed_out = dosfs::OutFile::Create(fed.string());
        ASSERT_TRUE(fed_out);
        feed.Add(kind.make(std::move(fed_out)), kind.name);
        pairs.emplace_back(direct, fed);
      }
      feed.Header(l.header);
      for (const fixture::Directory& d : l.directories) {
        feed.Directory(d.event);
        for (const fixture::File& f : d.files) {
          UploadsRec rec;
          rec.filename = f.event.filename;
          rec.description = f.event.description;
          rec.upby = f.event.upby;
          rec.numbytes = f.event.numbytes;
          rec.numdloads = f.event.numdloads;
          rec.daten = f.event.daten;
          FileFindings found;
          found.existence_checked = f.event.existence_checked;
          found.missing = f.event.missing;
          found.size_checked = f.event.size_checked;
          found.real_size = f.event.real_size;
          found.gif_checked = f.event.gif_checked;
          feed.FileStart(rec, found);
          for (const std::string& line : f.event.extended) feed.ExtendedLine(line);
          if (!f.event.gif.empty()) feed.GifNote(f.event.gif);
          feed.FileEnd();
        }
      }
      feed.Totals(l.totals);
      std::string failed;
      ASSERT_TRUE(feed.Finish(&failed)) << failed;
      for (const auto& [direct, fed] : pairs) {
        const std::string want = e2e::ReadFile(direct);
        const std::string got = e2e::ReadFile(fed);
        EXPECT_GT(want.size(), 3 * ListFeed::kBatchBytes);
        EXPECT_EQ(got.size(), want.size()) << fed << " high_ascii " << high_ascii << " long_form " << long_form;
        EXPECT_TRUE(got == want) << fed << " high_ascii " << high_ascii << " long_form " << long_form;
      }
    }
  }
}

// A file that cannot grow (the disk full, a size limit): Finish says so, the error is told, the old
// lists stay and no temporary file is left; for a small list and for one written at length.
TEST(ListText, PlainFileName) {
  const std::pair<const char*, const char*> cases[] = {
      {"ABC     .ZIP", "ABC.ZIP"}, {"PKZ204G .EXE", "PKZ204G.EXE"}, {"README  .   ", "README"},
      {"A       .B  ", "A.B"},     {"12345678.123", "12345678.123"}, {"", ""},
      {"        .   ", ""},        {"NO DOT  ", "NODOT"},
  };
  for (const auto& [stored, want] : cases) EXPECT_EQ(PlainFileName(stored), want) << stored;
}

// Text written in place into a list's file buffer is the text the string routines give: every byte,
// texts across the pieces and the buffer's room, stored names, numbers and dates.
TEST(ListText, WrittenInPlaceAsTheStringsMakeIt) {
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
  std::string long_text;  // longer than the room asked of the buffer at a time
  const std::string_view pattern = "ab<&\"\x01\xB0 c";
  for (size_t i = 0; i < 70000; ++i) long_text += pattern[i % pattern.size()];
  std::string one_in_eight;  // each byte among seven plain ones, at each place of eight
  for (int b = 0; b < 256; ++b) {
    std::string group(8, 'x');
    group[static_cast<size_t>(b % 8)] = static_cast<char>(b);
    one_in_eight += group;
  }
  const std::string texts[] = {"", "plain", "<&>\"\\", every_byte, one_in_eight, long_text};
  const char* names[] = {"ABC     .ZIP", "README  .   ", "        .   ", "A&B<C\"  .\x82  ", "NO DOT  "};

  e2e::TempDir dir;
  const fs::path file = dir / "TEXT.OUT";
  auto out = dosfs::OutFile::Create(file.string());
  ASSERT_TRUE(out);
  std::string want;
  {
    ListOut o(*out);
    for (const std::string& t : texts) {
      o.Html(t);
      AppendHtmlText(want, t);
      o.Char('|');
      want += '|';
      o.Json(t);
      AppendJsonText(want, t);
      for (char c : t) o.HtmlByte(static_cast<unsigned char>(c));
      AppendHtmlText(want, t);
      for (char c : t) o.JsonByte(static_cast<unsigned char>(c));
      AppendJsonText(want, t);
    }
    for (const char* n : names) {
      o.HtmlFileName(n);
      o.Literal(" / ");
      o.JsonFileName(n);
      AppendHtmlText(want, PlainFileName(n));
      want += " / ";
      AppendJsonText(want, PlainFileName(n));
    }
    for (uint64_t n : {uint64_t{0}, uint64_t{7}, uint64_t{4294967295}, UINT64_MAX}) {
      o.Number(n);
      AppendNumber(want, n);
    }
    o.Date(1696118400);
    want += IsoDate(1696118400);
    o.Literal(long_text);
    want += long_text;
  }
  ASSERT_TRUE(out->Commit());
  const std::string got = e2e::ReadFile(file);
  EXPECT_EQ(got.size(), want.size());
  const auto differ = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  EXPECT_EQ(differ.first - got.begin(), static_cast<std::ptrdiff_t>(got.size())) << "the first differing byte";
  // And the escapes themselves, as the lists hold them.
  std::string html, json;
  AppendHtmlText(html, "<&\">\x01\xB0");
  AppendJsonText(json, "\"\\\x01\xB0");
  EXPECT_EQ(html, "&lt;&amp;&quot;&gt;\u263A\u2591");
  EXPECT_EQ(json, "\\\"\\\\\u263A\u2591");
}

TEST(ListText, ColourOfCode) {
  const std::pair<char, int> cases[] = {
      {'a', 1},  {'A', 1},  {'g', 7}, {'h', 8}, {'n', 14}, {'N', 14}, {'o', 15}, {'O', 15}, {'p', 0},
      {'@', 0},  {'0', 0},  {'5', 0}, {'9', 0}, {' ', 0},  {'\x82', 0},
  };
  for (const auto& [code, want] : cases) EXPECT_EQ(ColourOfCode(code), want) << code;
}

TEST_F(LocalZone, IsoTimesHaveTheLocalOffset) {
  struct Case {
    const char* tz;
    const char* moment;
    const char* date;  // of the daten 1696118400 (2023-10-01 00:00 UTC)
  };
  const Case cases[] = {
      {"UTC", "2023-11-14T22:13:20+00:00", "2023-10-01"},
      {"EST5", "2023-11-14T17:13:20-05:00", "2023-09-30"},
      {"IST-5:30", "2023-11-15T03:43:20+05:30", "2023-10-01"},
      {"NPT-5:45", "2023-11-15T03:58:20+05:45", "2023-10-01"},
  };
  for (const Case& c : cases) {
    Set(c.tz);
    EXPECT_EQ(IsoDateTime(e2e::kClock), c.moment) << c.tz;
    EXPECT_EQ(IsoDate(1696118400), c.date) << c.tz;
  }
}

}  // namespace
