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
#include "lister/list_text.h"
#include "platform/out_file.h"
#include "tests/support/e2e.h"
#include "tests/support/listing_fixture.h"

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

TEST(ListText, ColourOfCode) {
  const std::pair<char, int> cases[] = {
      {'a', 1},  {'A', 1},  {'g', 7}, {'h', 8}, {'n', 14}, {'N', 14}, {'o', 15}, {'O', 15}, {'p', 0},
      {'@', 0},  {'0', 0},  {'5', 0}, {'9', 0}, {' ', 0},  {'\x82', 0},
  };
  for (const auto& [code, want] : cases) EXPECT_EQ(ColourOfCode(code), want) << code;
}

// The zone is the process's own: TZ is changed for the test and put back.
class LocalZone : public testing::Test {
 protected:
  void TearDown() override { Set(saved_ ? saved_->c_str() : nullptr); }
  static void Set(const char* tz) {
    if (tz)
      setenv("TZ", tz, 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_ = std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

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
