// FILES.BBS lists put in place while the next directories are listed: the log reads as if each list
// were put in place before the next directory began, at any thread count and whatever ends the run,
// and a folder that takes several directories' lists ends with the last one's.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/door.h"
#include "tests/support/e2e.h"
#include "tests/support/mini_bbs.h"

namespace {

namespace fs = std::filesystem;
using minibbs::Dir;
using minibbs::File;

constexpr int kDirectories = 20;
// Directories whose lists are too large for the file limit: among the first, in the middle and
// among the last few, so that several other lists are being put in place around each.
const std::set<int> kTooLarge = {2, 9, 17};
constexpr int kLargeFiles = 400;

std::string Data(int k) { return "D" + std::to_string(k); }
std::string ListName(int k) { return "FILES\\" + Data(k) + "\\" + Data(k) + ".BBS"; }
uint32_t FileCount(int k) { return kTooLarge.count(k) ? kLargeFiles : 2; }

minibbs::Bbs ManyLists() {
  minibbs::Bbs b;
  for (int k = 0; k < kDirectories; ++k) {
    std::vector<bbswriter::UploadsRec> files;
    for (uint32_t i = 0; i < FileCount(k); ++i)
      files.push_back(File("F" + std::to_string(k) + "X" + std::to_string(i) + ".ZIP", "A file", 1024));
    b.dirs.push_back(Dir("Directory " + std::to_string(k), Data(k), "FILES\\" + Data(k) + "\\", files));
    b.folders.push_back("FILES/" + Data(k));
  }
  b.inc.reset();
  return b;
}

// The pass's part of the log, as one thread that puts each list in place before going on writes it.
std::string PassLines() {
  std::string lines;
  for (int k = 0; k < kDirectories; ++k) {
    lines += "\xF9\xF9\xF9Processing: " + Data(k) + "\n";
    lines += ">>> Creating " + ListName(k) + " (FILES.BBS)\n";
    lines += "    Number of files: " + std::to_string(FileCount(k)) + "\n";
    if (kTooLarge.count(k)) lines += "ERR: Error writing " + ListName(k) + "!\n";
  }
  return lines;
}

uint32_t TotalFiles() {
  uint32_t n = 0;
  for (int k = 0; k < kDirectories; ++k) n += FileCount(k);
  return n;
}

struct OrderCase {
  std::string name;
  std::vector<std::string> args;
  int status;
  std::string after_pass;  // the log's lines after the pass's
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class FilesBbsOrder : public ::testing::TestWithParam<OrderCase> {};

// A file limit that the large lists (and the report, when it is a file) outgrow but the small lists
// and the log do not; a write past it fails instead of ending the program.
TEST_P(FilesBbsOrder, EachErrorLineFollowsItsDirectory) {
  const OrderCase& c = GetParam();
  const std::string totals = "\n " + std::to_string(TotalFiles()) + " files processed -- " +
                             std::to_string(TotalFiles()) + "k bytes\nTotal time to run: 0 min., 0 sec.\n";
  for (const std::string threads : {"1", "4"}) {
    SCOPED_TRACE(threads + " threads");
    e2e::TempDir dir;
    ManyLists().Write(dir.path());
    for (int k : kTooLarge) bbswriter::WriteFile(dir / "FILES" / Data(k) / (Data(k) + ".BBS"), "Old list\r\n");
    e2e::RunOptions run;
    run.binary = minibbs::Wrapper(dir.path(), "limited", "trap '' XFSZ; ulimit -f 32");
    run.args = c.args;
    run.env = {{"VANTRIX_THREADS", threads}};
    const minibbs::Outcome o = minibbs::RunIn(dir.path(), run);
    EXPECT_EQ(o.status, c.status) << o.run.err;
    const size_t pass = o.log.find("\xF9\xF9\xF9Processing: ");
    ASSERT_NE(pass, std::string::npos) << o.log;
    EXPECT_EQ(o.log.substr(pass), e2e::Crlf(PassLines() + totals + c.after_pass));
    for (int k = 0; k < kDirectories; ++k) {
      const fs::path list = dir / "FILES" / Data(k) / (Data(k) + ".BBS");
      if (kTooLarge.count(k))
        EXPECT_EQ(e2e::ReadFile(list), "Old list\r\n") << list;
      else
        EXPECT_NE(e2e::ReadFile(list).find("REPORT for Directory " + std::to_string(k) + "\r\n"), std::string::npos)
            << list;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, FilesBbsOrder,
    ::testing::Values(
        // The lists alone: the run ends as usual once every list is settled.
        OrderCase{"OnlyTheLists", {"/ONUL", "/F"}, 0, "[Log file closed (finished): <time>]\n"},
        // The report outgrows the limit too: the run ends with its reason after the lists' lines.
        OrderCase{"TheReportFailsAfterThem",
                  {"/F"},
                  34,
                  "!!! Shutting down: Reason #34 - Error writing VANTRIX.LST!\n[Log file closed (error): <time>]\n"}),
    [](const ::testing::TestParamInfo<OrderCase>& i) { return i.param.name; });

// A caller lost while the last lists are still being put in place: the run ends with its reason,
// and each list's error line still follows its own directory, before the run's closing lines.
TEST(FilesBbsOrder, ALostCallerEndsTheRunAfterEveryListIsSettled) {
  constexpr int kUnselected = 20000;  // records after the lists, gone through one by one
  e2e::TempDir dir;
  minibbs::Bbs b = ManyLists();
  std::vector<std::string> inc;
  for (int k = 0; k < kDirectories; ++k) inc.push_back(Data(k));
  b.inc = inc;
  for (int k = 0; k < kUnselected; ++k) {
    minibbs::Directory other = Dir("Left out", "L" + std::to_string(k), "FILES\\L\\", {});
    other.has_dir = false;
    b.dirs.push_back(other);
  }
  b.Write(dir.path());
  bbswriter::WriteFile(dir / "CHAIN.TXT", door::ChainFile("JOHN DOE", 0, 1));
  door::DoorRun run;
  run.args = {"/.", "/Q", "/F"};
  run.env = {{"VANTRIX_COM1", "fd:3"}, {"VANTRIX_THREADS", "4"}};
  run.binary = minibbs::Wrapper(dir.path(), "limited", "trap '' XFSZ; ulimit -f 32");
  run.caller = door::Caller::kHangsUp;
  run.cue = "\b\b\b\b 100";  // the counter once every list is closed
  const door::DoorResult r = door::RunDoor(dir.path(), run);
  EXPECT_EQ(r.status, 27);
  const std::string log = e2e::LogWithoutTimes(e2e::ReadFile(dir / "VANTRIX.LOG"));
  const size_t pass = log.find("\xF9\xF9\xF9Processing: ");
  ASSERT_NE(pass, std::string::npos) << log;
  const std::string lines = e2e::Crlf(PassLines());
  EXPECT_EQ(log.substr(pass, lines.size()), lines);
  const std::string end = e2e::Crlf("!!! Shutting down: Reason #27 - Modem error.\n[Log file closed (error): <time>]\n");
  ASSERT_GE(log.size(), end.size());
  EXPECT_EQ(log.substr(log.size() - end.size()), end) << log.substr(pass + lines.size());
  EXPECT_EQ(log.find("ERR: ", pass + lines.size()), std::string::npos) << log.substr(pass + lines.size());
}

// Directories S1 and S2 share a folder and a list name, with another directory's list between them:
// the folder ends with S2's list, and S2, which lists the list itself, finds it there with its size.
TEST(FilesBbsOrder, ASharedListEndsWithTheLastDirectorysAndIsFoundInPlace) {
  for (const std::string threads : {"1", "4"}) {
    SCOPED_TRACE(threads + " threads");
    e2e::TempDir dir;
    minibbs::Bbs b;
    std::vector<bbswriter::UploadsRec> first;
    for (int i = 0; i < 300; ++i) first.push_back(File("S" + std::to_string(i) + ".ZIP", "Shared folder", 1024));
    b.dirs = {Dir("First shared", "S1", "FILES\\S\\", first),
              Dir("Between", "B", "FILES\\B\\", {File("B.ZIP", "Between them", 2048)}),
              Dir("Second shared", "S2", "FILES\\S\\", {File("FILES.BBS", "The list of the folder", 1)})};
    b.folders = {"FILES/S", "FILES/B"};
    b.inc.reset();
    b.Write(dir.path());
    e2e::RunOptions run;
    run.args = {"/Q", "/X", "/Z", "/FFILES.BBS"};
    run.env = {{"VANTRIX_THREADS", threads}};
    const minibbs::Outcome o = minibbs::RunIn(dir.path(), run);
    ASSERT_EQ(o.status, 0) << o.run.err;
    ASSERT_TRUE(o.written.count("FILES/S/FILES.BBS"));
    const std::string& shared = o.written.at("FILES/S/FILES.BBS");
    EXPECT_NE(shared.find("REPORT for Second shared\r\n"), std::string::npos) << shared;
    EXPECT_EQ(shared.find("REPORT for First shared"), std::string::npos);
    // S2's entry for FILES.BBS: found, with the size of S1's list (24k, not the 1 byte recorded).
    const std::string& report = o.written.at("VANTRIX.LST");
    const size_t entry = report.find(bbswriter::AlignedName("FILES.BBS"));
    ASSERT_NE(entry, std::string::npos);
    const std::string line = report.substr(entry, report.find('\n', entry) - entry);
    EXPECT_NE(line.find("24k"), std::string::npos) << line;
  }
}

}  // namespace
