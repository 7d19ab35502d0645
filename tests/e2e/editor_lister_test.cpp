// The lister and the real editor together: the lister starts VTXCFG through COMSPEC for a missing
// settings file and for /C, and the log interleaves both programs' blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace {

namespace fs = std::filesystem;

// Twenty lines, each closed by CRLF. The rebuilt file is compared with this byte for byte, so one
// more setting or a missing last line end fails the test.
const std::string kDefaults =
    "1030\r\n0\r\nVANTRIX.INC\r\nVANTRIX.LST\r\n1\r\n1016\r\n760\r\n1000\r\n744\r\n"
    "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";
const std::string kListerOpened = "\r\n[Vantrix v2.10 log file opened: <time>]\r\n";
const std::string kEditorOpened = "\r\n[VTXconfig v1.10 log opened: <time>]\r\n";
const std::string kFinished = "[Log file closed (finished): <time>]\r\n";

// Each of `pieces` found in `text`, in this order; returns false (and says which) when one is not.
testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& pieces) {
  // Offset just past the last piece found; it only grows, which is what enforces the order.
  size_t at = 0;
  for (const std::string& p : pieces) {
    size_t found = text.find(p, at);
    if (found == std::string::npos)
      return testing::AssertionFailure() << "missing after offset " << at << ": " << p << "\nin:\n" << text;
    // Stepping over the whole match keeps pieces from overlapping: {"ab", "b"} is not found in
    // "ab", because the search for "b" starts at offset 2.
    at = found + p.size();
  }
  return testing::AssertionSuccess();
}

size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  // Restarting one byte after each hit would count overlapping matches too ("aa" in "aaa" gives
  // 2). The closing line counted here cannot overlap itself.
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

class EditorLister : public testing::Test {
 protected:
  // The 3 directories asked for here come back in the expected "Number of directories is: 3", so
  // the two change together.
  void SetUp() override { e2e::MakeBbs(dir_.path(), {"--dirs", "3", "--files", "4"}); }
  std::string Log() const { return e2e::LogWithoutTimes(e2e::ReadFile(dir_ / "VANTRIX.LOG")); }
  e2e::TempDir dir_;
};

TEST_F(EditorLister, MissingSettingsAreRebuiltAndTheRunGoesOn) {
  fs::remove(dir_ / "VANTRIX.INI");
  // No keys are passed, so the editor meets the end of its input. It quits as for "-", and with no
  // settings file present it saves the defaults by force.
  e2e::RunResult r = e2e::RunVantrix(dir_.path(), {});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(e2e::ReadFile(dir_ / "VANTRIX.INI"), kDefaults);
  std::string log = Log();
  // rfind with position 0 can only match at the start, so this is a prefix test; the rest of the
  // log is left to the checks below.
  EXPECT_EQ(log.rfind(kListerOpened + "ERR: Vantrix could not locate VANTRIX.INI!\r\n"
                      "\xFA\xF9> VANTRIX.INI is missing -- auto-executing VTXCFG program.\r\n" +
                          kEditorOpened +
                          "\xFA\xF9> (-) Quit without saving INI information.\r\n"
                          "\xFA\xF9>     File being force-saved.\r\n" +
                          kFinished + kListerOpened + "   Opening VANTRIX.LST in create mode.\r\n",
                      0),
            0u)
      << log;
  EXPECT_TRUE(InOrder(log, {"   Number of directories is: 3\r\n", " files processed -- ", kFinished}));
  // One closing line is the editor's and one the lister's last. The lister's block before the
  // editor starts has none.
  EXPECT_EQ(Count(log, kFinished), 2u);
  EXPECT_TRUE(e2e::Exists(dir_ / "VANTRIX.LST"));
}

TEST_F(EditorLister, EditorAlone) {
  const std::string before = e2e::ReadFile(dir_ / "VANTRIX.INI");
  e2e::RunResult r = e2e::RunVantrix(dir_.path(), {"/C"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The whole log is compared, so a report being opened or directories being counted would show up
  // as an extra line.
  EXPECT_EQ(Log(), kListerOpened + "/C switch (Execute VTXCFG.EXE)\r\n" + kEditorOpened +
                       "\xFA\xF9> (-) Quit without saving INI information.\r\n" + kFinished + kListerOpened +
                       "\r\n 0 files processed -- 0k bytes\r\nTotal time to run: 0 min., 1 sec.\r\n" + kFinished);
  EXPECT_EQ(e2e::ReadFile(dir_ / "VANTRIX.INI"), before);
  EXPECT_FALSE(e2e::Exists(dir_ / "VANTRIX.LST"));
}

TEST_F(EditorLister, EditorThenTheListingWithTheSettingsReadBeforeIt) {
  // The editor names another report; the listing still uses the settings read before it ran.
  e2e::RunResult r = e2e::RunVantrix(dir_.path(), {"/C", "/E"}, "C\x1bother.lst\r*");
  EXPECT_EQ(r.status, 0) << r.err;
  std::string log = Log();
  EXPECT_EQ(log.rfind(kListerOpened + "/C switch (Execute VTXCFG.EXE)\r\n" + kEditorOpened +
                          "\xFA\xF9> (C) Output file: OTHER.LST\r\n"
                          "\xFA\xF9> (*) Quit and save INI information.\r\n" +
                          kFinished + kListerOpened +
                          "/E toggle (Include extended descriptions)\r\n"
                          "   Opening VANTRIX.LST in create mode.\r\n"
                          "   Number of directories is: 3\r\n",
                      0),
            0u)
      << log;
  EXPECT_TRUE(InOrder(log, {"Number of directories", " files processed -- ", kFinished}));
  EXPECT_EQ(Count(log, kFinished), 2u);
  EXPECT_TRUE(e2e::Exists(dir_ / "VANTRIX.LST"));
  EXPECT_FALSE(e2e::Exists(dir_ / "OTHER.LST"));
  std::vector<std::string> ini = e2e::Lines(e2e::ReadFile(dir_ / "VANTRIX.INI"));
  // Fatal on a mismatch, so that the index below stays inside the vector.
  ASSERT_EQ(ini.size(), 20u);
  EXPECT_EQ(ini[3], "OTHER.LST");
}

}  // namespace
