// A WWIV 5 board listed: config.json instead of CONFIG.DAT, dirs.json as the directory table, and the
// same listing as the 4.x board of the same seed.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "common/dirs_json.h"
#include "common/wwiv.h"
#include "tests/support/e2e.h"

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Replaced(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  return s;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
  return n;
}

// The data-file names of the board's DIRS.DAT, in table order.
std::vector<std::string> TableNames(const fs::path& dirs_dat) {
  const std::string bytes = e2e::ReadFile(dirs_dat);
  std::vector<std::string> names;
  for (size_t at = 0; at + kDirectoryRecSize <= bytes.size(); at += kDirectoryRecSize)
    names.push_back(DecodeDirectoryRec(reinterpret_cast<const uint8_t*>(bytes.data()) + at).filename);
  return names;
}

const std::string kAcsLine = AcsNotUnderstoodLine("data/dirs.json") + "\r\n";

// A first run with /A: the inclusion file names every directory of dirs.json in its order, and each
// directory is listed or, without records, skipped by name.
TEST(Wwiv5Listing, EveryDirectoryIsListedAfterA) {
  e2e::TempDir bbs;
  e2e::MakeBbs(bbs.path(), {"--wwiv5", "--seed", "7", "--dirs", "14", "--files", "3"});
  fs::remove(bbs / "VANTRIX.INC");
  ASSERT_FALSE(e2e::Exists(bbs / "CONFIG.DAT"));

  e2e::RunResult r = e2e::RunVantrix(bbs.path(), {"/A"});
  const std::string log = e2e::LogWithoutTimes(e2e::ReadFile(bbs / "VANTRIX.LOG"));
  ASSERT_EQ(r.status, 0) << log << r.err;

  // The zeroed DIRS.DAT beside dirs.json holds the same names in the same order.
  const std::vector<std::string> names = TableNames(bbs / "data" / "dirs.dat");
  ASSERT_EQ(names.size(), 14u);
  std::string inc;
  for (const std::string& n : names) inc += n + "\r\n";
  EXPECT_EQ(e2e::ReadFile(bbs / "VANTRIX.INC"), inc);

  EXPECT_NE(log.find("   Number of directories is: 14\r\n"), std::string::npos) << log;
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    const bool listed = log.find("\xF9\xF9\xF9Processing: " + n + "\r\n") != std::string::npos;
    const bool skipped = log.find("!!!data/" + n + ".DIR does not exist") != std::string::npos ||
                         log.find("!!!data/" + n + ".DIR is *empty*") != std::string::npos;
    EXPECT_TRUE(listed != skipped) << log;
  }
  EXPECT_EQ(Count(log, kAcsLine), 1u) << log;
  const std::string report = e2e::ReadFile(bbs / "VANTRIX.LST");
  EXPECT_NE(report.find("File Listing for: Vantrix Demo BBS (555-555-0100)\r\n"), std::string::npos) << report;
}

// The two boards of one seed, listed with the same switches: the same report byte for byte, and the
// same log but for the data-file names and the data folder as the two tables spell them and the line
// about the access expressions. /DS and /DA select by the acs conditions as by DIRS.DAT's fields.
TEST(Wwiv5Listing, SelectsAsTheOldBoardOfTheSameSeed) {
  e2e::TempDir tmp;
  const std::vector<std::string> board = {"--seed", "7", "--dirs", "24", "--files", "3"};
  std::vector<std::string> wwiv5 = board;
  wwiv5.push_back("--wwiv5");
  e2e::MakeBbs(tmp / "b4", board);
  e2e::MakeBbs(tmp / "b5", wwiv5);
  const std::vector<std::string> names = TableNames(tmp / "b4" / "DATA" / "DIRS.DAT");

  // The first lists every directory; each other selects some of them.
  const std::vector<std::string> cases[] = {
      {"/A"}, {"/A", "/DS50"}, {"/A", "/DAB"}, {"/A", "/DS50", "/DAB"}, {"/A", "/DS20", "/E"},
  };
  size_t listed_all = 0;
  for (const std::vector<std::string>& args : cases) {
    std::string trace;
    for (const std::string& a : args) trace += a + " ";
    SCOPED_TRACE(trace);
    std::string log[2], report[2];
    for (int k = 0; k < 2; ++k) {
      const fs::path bbs = tmp / (k == 0 ? "b4" : "b5");
      fs::remove(bbs / "VANTRIX.LOG");
      e2e::RunResult r = e2e::RunVantrix(bbs, args);
      log[k] = e2e::LogWithoutTimes(e2e::ReadFile(bbs / "VANTRIX.LOG"));
      EXPECT_EQ(r.status, 0) << log[k] << r.err;
      report[k] = e2e::ReadFile(bbs / "VANTRIX.LST");
    }
    EXPECT_EQ(report[1], report[0]);

    std::string old_log = Replaced(log[0], "DATA\\", "data/");
    for (const std::string& n : names) old_log = Replaced(old_log, n, Lower(n));
    EXPECT_EQ(Count(log[1], kAcsLine), 1u) << log[1];
    EXPECT_EQ(Replaced(log[1], kAcsLine, ""), old_log);

    const size_t listed = Count(log[1], "\xF9\xF9\xF9Processing: ");
    EXPECT_GT(listed, 0u) << log[1];
    if (args.size() == 1) {
      listed_all = listed;
    } else {
      EXPECT_LT(listed, listed_all) << log[1];
    }
  }
}

}  // namespace
