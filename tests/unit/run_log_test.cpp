// The run log both programs keep: entries, debug lines, the line limit, lines held back, and the
// system-error lines in each program's words.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/existence.h"
#include "common/log_writer.h"
#include "common/run_log.h"
#include "tests/support/e2e.h"

namespace {

// The values are the line limit, the name used in system-error lines, and whether those lines are
// written as debug lines. The two styles differ in all three, so the tests can tell which one was
// applied.
constexpr LogStyle kLister{511, "Vantrix", false};
constexpr LogStyle kEditor{160, "Vantrix Configuration", true};

class RunLogTest : public ::testing::Test {
 protected:
  // Tests call this while the log is still open, so they also require that a line is in the file
  // as soon as the call that logs it returns.
  std::string Logged() const { return e2e::ReadFile(path_); }
  e2e::TempDir dir_;
  // Declared after dir_ because it is initialised from it.
  const std::string path_ = (dir_ / "VANTRIX.LOG").string();
};

TEST_F(RunLogTest, LinesWhileEntriesAreOnDebugLinesWhileOkDebugIsSet) {
  RunLog log(kLister);
  log.Log("closed: %d", 1);  // nothing is open yet
  ASSERT_TRUE(log.Open(path_));
  log.Log("one %s", "line");
  // Turning entries off silences Log and LogText. Debug depends on its own switch, and LogAlways
  // gets through regardless, which is how the notice about disabling can still be written.
  log.SetEntries(false);
  log.Log("not written");
  log.LogText("not written either");
  log.Debug("no debug lines yet");
  log.SetOkDebug(true);
  log.Debug("memory %dk", 5);
  log.LogAlways("[Log file disabled]");
  log.SetEntries(true);
  log.Log("\nafter a line end");
  // Put adds no line end of its own; the text brings both. A '\n' inside a text is written as
  // "\r\n" here and in the Log call before it.
  log.Put("\n[opened]\n");
  EXPECT_EQ(Logged(), "one line\r\nDEBUG: memory 5k\r\n[Log file disabled]\r\n\r\nafter a line end\r\n\r\n[opened]\r\n");
  log.Close();
  log.Log("closed again");
  EXPECT_TRUE(log.ok());
  EXPECT_EQ(Logged(), "one line\r\nDEBUG: memory 5k\r\n[Log file disabled]\r\n\r\nafter a line end\r\n\r\n[opened]\r\n");
}

TEST_F(RunLogTest, EachLineIsCutToTheProgramsLimit) {
  struct Case {
    LogStyle style;
    size_t limit;
  };
  for (const Case& c : {Case{kLister, 511}, Case{kEditor, 160}}) {
    SCOPED_TRACE(c.limit);
    std::filesystem::remove(path_);
    RunLog log(c.style);
    log.SetOkDebug(true);
    ASSERT_TRUE(log.Open(path_));
    EXPECT_EQ(log.line_limit(), c.limit);
    log.Log("%s", std::string(700, 'x').c_str());
    log.Debug("%s", std::string(700, 'y').c_str());
    log.Close();
    // The limit covers the "DEBUG: " prefix of 7 characters but not the line end, so the limit of
    // 160 leaves 153 characters of a debug message, and 511 leaves 504.
    EXPECT_EQ(Logged(), std::string(c.limit, 'x') + "\r\nDEBUG: " + std::string(c.limit - 7, 'y') + "\r\n");
  }
}

TEST_F(RunLogTest, HeldLinesFollowTheLineTheReleaseBrings) {
  RunLog log(kLister);
  ASSERT_TRUE(log.Open(path_));
  log.Log("before");
  log.Hold();
  EXPECT_TRUE(log.Holding());
  log.Log("held 1");
  log.SetOkDebug(true);
  // Debug lines are held in the same queue as ordinary ones, so their order survives the release.
  log.Debug("held 2");
  EXPECT_EQ(Logged(), "before\r\n");
  // The release's text goes in ahead of the held lines, so an error found late still stands before
  // the lines that were logged after the hold began.
  log.Release("ERR: Error writing X.BBS!");
  EXPECT_FALSE(log.Holding());
  log.Log("after");
  EXPECT_EQ(Logged(), "before\r\nERR: Error writing X.BBS!\r\nheld 1\r\nDEBUG: held 2\r\nafter\r\n");
  log.Hold();
  log.Log("held 3");
  log.Release();
  log.Hold();
  log.Log("held when the log closes");
  // Closing with a hold still open writes the held lines; a run that ends early does not lose
  // them.
  log.Close();
  EXPECT_EQ(Logged(),
            "before\r\nERR: Error writing X.BBS!\r\nheld 1\r\nDEBUG: held 2\r\nafter\r\nheld 3\r\n"
            "held when the log closes\r\n");
}

// Several holds at once (lists being put in place side by side): each release brings its own
// line, then only the lines held from its hold up to the next one.
TEST_F(RunLogTest, EachReleaseBringsTheLinesHeldUpToTheNextHold) {
  RunLog log(kLister);
  ASSERT_TRUE(log.Open(path_));
  log.Log("before");
  log.Hold();
  log.Log("after A");
  log.Hold();
  log.Log("after B");
  log.Hold();
  log.Log("after C");
  EXPECT_EQ(Logged(), "before\r\n");
  struct Step {
    std::string first;     // the release's own line
    std::string log_then;  // logged after it, while any hold is left
    std::string logged;    // the whole log after the step
  };
  // Releases answer the holds oldest first. The first brings its error and "after A"; "more after
  // C", logged while two holds remain, joins the newest hold's lines. The second has no text and
  // brings just "after B". The third brings its error, "after C" and "more after C", and with no
  // hold left "after all" is written directly.
  const Step steps[] = {
      {"ERR: Error writing A.BBS!", "more after C", "before\r\nERR: Error writing A.BBS!\r\nafter A\r\n"},
      {"", "", "before\r\nERR: Error writing A.BBS!\r\nafter A\r\nafter B\r\n"},
      {"ERR: Error writing C.BBS!", "after all",
       "before\r\nERR: Error writing A.BBS!\r\nafter A\r\nafter B\r\nERR: Error writing C.BBS!\r\nafter C\r\n"
       "more after C\r\nafter all\r\n"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.first);
    EXPECT_TRUE(log.Holding());
    log.Release(step.first);
    if (!step.log_then.empty()) log.Log("%s", step.log_then.c_str());
    EXPECT_EQ(Logged(), step.logged);
  }
  EXPECT_FALSE(log.Holding());
}

TEST_F(RunLogTest, TheClosingLinesAndTheTimeFormat) {
  constexpr int64_t kMoment = 1700000000;  // 2023-11-14 22:13:20 UTC
  // The expected texts are in UTC, so the test stops here if the environment sets another zone.
  ASSERT_STREQ(getenv("TZ"), "UTC");
  EXPECT_EQ(LogTime(kMoment), "November 14, 2023 at 22:13.20");
  EXPECT_EQ(ClosingLine(false, kMoment), "[Log file closed (finished): November 14, 2023 at 22:13.20]");
  EXPECT_EQ(ClosingLine(true, kMoment), "[Log file closed (error): November 14, 2023 at 22:13.20]");
}

TEST_F(RunLogTest, SystemErrorsInEachProgramsWords) {
  struct Case {
    int error;
    std::string lister;  // the line of the lister's log
    std::string editor;  // the editor's debug line
  };
  // EIO stands for an error that has no wording: both programs must then write nothing at all.
  const Case cases[] = {
      {ENOENT, "ERR: Vantrix could not locate F.DIR!", "DEBUG: ERR: Vantrix Configuration could not locate F.DIR!"},
      {EACCES, "ERR: Permission to access F.DIR denied!", "DEBUG: ERR: Permission to access F.DIR denied!"},
      {ENOMEM, "ERR: F.DIR requires more memory free to run!", "DEBUG: ERR: F.DIR requires more memory free to run!"},
      {E2BIG, "ERR: Vantrix system error (ARGLIST). Please notify Orlath!",
       "DEBUG: ERR: Vantrix Configuration system error (ARGLIST). Please notify Orlath!"},
      {ENOEXEC, "ERR: Vantrix system error (NOEXEC). Please notify Orlath!",
       "DEBUG: ERR: Vantrix Configuration system error (NOEXEC). Please notify Orlath!"},
      {EIO, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // The editor's line appears only with debug lines on, while the lister's is written either
    // way.
    for (bool debug : {false, true}) {
      std::filesystem::remove(path_);
      // Both logs use the same file in turn. The lister's is closed before the editor's opens, and
      // opening keeps what is there, so the expected text is the two lines joined.
      RunLog lister(kLister), editor(kEditor);
      editor.SetOkDebug(debug);
      ASSERT_TRUE(lister.Open(path_));
      SystemError(lister, c.error, "F.DIR");
      lister.Close();
      ASSERT_TRUE(editor.Open(path_));
      SystemError(editor, c.error, "F.DIR");
      editor.Close();
      std::string want;
      if (!c.lister.empty()) want += c.lister + "\r\n";
      if (debug && !c.editor.empty()) want += c.editor + "\r\n";
      EXPECT_EQ(Logged(), want);
    }
  }
}

TEST_F(RunLogTest, FileExistLogsAMissingFileButNotAnExtFile) {
  { std::ofstream(dir_ / "THERE.DIR") << "x"; }
  RunLog log(kLister);
  ASSERT_TRUE(log.Open(path_));
  const std::string there = (dir_ / "THERE.DIR").string();
  const std::string missing = (dir_ / "GAMES.DIR").string();
  const std::string missing_ext = (dir_ / "GAMES.EXT").string();
  EXPECT_EQ(FileExist(log, there), 1);
  EXPECT_EQ(FileExist(log, missing), 0);
  // A missing .EXT file gives the same 0 as a missing .DIR, but no line in the log.
  EXPECT_EQ(FileExist(log, missing_ext), 0);
  // The verdict comes from the error number passed in, not from the disk: 0 means present even for
  // the missing file, and EACCES means absent, with a line logged, even for the one that is there.
  EXPECT_TRUE(ExistenceResult(log, missing, 0));
  EXPECT_FALSE(ExistenceResult(log, there, EACCES));
  log.Close();
  EXPECT_EQ(Logged(), "ERR: Vantrix could not locate " + missing + "!\r\nERR: Permission to access " + there +
                          " denied!\r\n");
}

}  // namespace
