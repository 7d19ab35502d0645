// The table of reasons and the shutdown both programs end with: what is logged and shown for a normal
// end, an error, and the caller's lost line, in the lister's and the editor's styles.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "common/reasons.h"
#include "common/run_log.h"
#include "common/shutdown.h"
#include "platform/console.h"
#include "tests/support/e2e.h"

namespace {

// The first number is the longest line the log takes, 511 characters here and 160 for the editor.
// The cutting test below depends on both.
constexpr LogStyle kListerLog{511, "Vantrix", false};
constexpr LogStyle kEditorLog{160, "Vantrix Configuration", true};
constexpr ShutdownStyle kLister{"VANTRIX", "Vantrix v2.10", SIZE_MAX, false, false};
// The 80 limits the length of the editor's screen lines, colour pairs included.
constexpr ShutdownStyle kEditor{"VTXCFG", "VTXconfig v1.10", 80, true, true};

TEST(ReasonTable, NumbersAndTextsOfEachProgram) {
  // A set keeps a number once, so two reasons sharing a number do not show in the comparisons
  // below.
  std::set<int> lister, editor;
  for (const ReasonRow& row : Reasons()) {
    (row.program == Program::kLister ? lister : editor).insert(row.number);
    // Comparing addresses proves that the lookup finds this very row; if two rows had the same
    // reason, one of them would fail.
    EXPECT_EQ(&ReasonOf(row.reason), &row);
    // Only errors show the error screen, and every error does but the caller's lost line.
    EXPECT_EQ(row.error_screen, row.number != 0 && row.reason != Reason::kModemError) << row.text;
  }
  // The lister's numbers have gaps at 6 to 9, 20 to 22 and 33. The last belongs to the editor, so
  // whether a number is valid depends on the program asked about.
  EXPECT_EQ(lister, (std::set<int>{0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 23, 24, 25, 26, 27, 28,
                                   29, 30, 31, 32, 34}));
  EXPECT_EQ(editor, (std::set<int>{0, 33}));
  EXPECT_TRUE(IsReasonNumber(34, Program::kLister));
  EXPECT_FALSE(IsReasonNumber(33, Program::kLister));
  EXPECT_FALSE(IsReasonNumber(6, Program::kLister));
  EXPECT_TRUE(IsReasonNumber(33, Program::kEditor));
  EXPECT_EQ(ReasonOf(Reason::kModemError).number, 27);
  EXPECT_STREQ(ReasonOf(Reason::kNoComspec).text, "COMSPEC enviroment variable not set!");
}

TEST(ReasonTable, MessagesTakeTheirNamesInOrder) {
  struct Case {
    Ending ending;
    std::string message;
  };
  // The message is built when the Ending is made. Each name replaces the next %s in turn, and with
  // no name given the %s stays in the text.
  const Case cases[] = {
      {Ending(Reason::kFinished), "Finished run"},
      {Ending(Reason::kNoChainFile, {"CHAIN.007"}), "Cannot find CHAIN.007"},
      {Ending(Reason::kReportUnopenable, {"VANTRIX.LST", "append"}), "Unknown error opening VANTRIX.LST in append mode."},
      // A name is taken as it stands, a % in it included.
      {Ending(Reason::kNoInclusionFile, {"100%s.INC"}), "Could not find 100%s.INC!"},
      {Ending(Reason::kNoInclusionFile), "Could not find %s!"},
      {Ending(Reason::kEditorFinished, {"VTXconfig v1.10"}), "FINISHED VTXconfig v1.10"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.ending.message, c.message);
}

// Keys for the shutdown's key wait; at the wait, what the log and the screen hold is kept.
class WatchedKeys : public platform::KeySource {
 public:
  explicit WatchedKeys(std::function<void()> at_wait) : at_wait_(std::move(at_wait)) {}
  bool KeyWaiting() override { return true; }
  // The callback runs before the key is returned, so it sees the log and the screen while the
  // shutdown is still waiting.
  int ReadKey() override {
    ++waits;
    at_wait_();
    return 'x';
  }
  int waits = 0;

 private:
  std::function<void()> at_wait_;
};

class Shutdown : public ::testing::Test {
 protected:
  // The console is shared by all tests, so the watching source must not outlive its own.
  void TearDown() override { platform::TheConsole().SetKeySource(nullptr); }

  struct Seen {
    std::string note;
    std::string log;               // the whole log, time stamps replaced
    int waits = 0;
    std::string log_at_wait;       // the log when the key was waited for
    std::string row19_at_wait;     // the error screen's message row then
    std::string goodbye;           // row 10 at the end
  };

  // Runs one whole shutdown and gathers what it left. Every ending, with or without an error, must
  // also leave the cursor visible at column 1 of row 22.
  Seen End(const ShutdownStyle& style, const LogStyle& log_style, const Ending& ending) {
    Seen seen;
    platform::Console& con = platform::TheConsole();
    // The callback refers to locals of this function, so the source may be asked for keys only
    // while End runs.
    auto keys = std::make_unique<WatchedKeys>([&] {
      seen.log_at_wait = e2e::LogWithoutTimes(e2e::ReadFile(path_));
      // RowBytes counts rows from 0, so 18 is row 19 of the screen.
      seen.row19_at_wait = con.screen().RowBytes(18);
    });
    // The console takes ownership in the next step; this pointer stays good until another source
    // is set.
    WatchedKeys* watched = keys.get();
    con.SetKeySource(std::move(keys));
    RunLog log(log_style);
    EXPECT_TRUE(log.Open(path_));
    seen.note = bye(style, log, ending);
    // The file is read for the final text only after the log is closed.
    log.Close();
    seen.waits = watched->waits;
    seen.log = e2e::LogWithoutTimes(e2e::ReadFile(path_));
    seen.goodbye = con.screen().RowBytes(9);
    EXPECT_EQ(con.cursor_x(), 1);
    EXPECT_EQ(con.cursor_y(), 22);
    EXPECT_TRUE(con.cursor_visible());
    // Only the foreground half of the attribute is checked, light grey; the background is free.
    EXPECT_EQ(con.attr() & 0x0F, 7);
    return seen;
  }

  e2e::TempDir dir_;
  // Members are initialised in the order they are declared, so this has to stay below dir_.
  const std::string path_ = (dir_ / "VANTRIX.LOG").string();
};

TEST_F(Shutdown, ANormalEndLogsItsClosingLineAndWaitsForNoKey) {
  Seen s = End(kLister, kListerLog, Ending(Reason::kFinished));
  EXPECT_EQ(s.waits, 0);
  EXPECT_EQ(s.note, "");
  EXPECT_EQ(s.log, "[Log file closed (finished): <time>]\r\n");
  EXPECT_NE(s.goodbye.find("THANKS FOR USING Vantrix v2.10!"), std::string::npos) << s.goodbye;
}

TEST_F(Shutdown, TheListerWaitsOnTheErrorScreenBeforeItLogsTheReason) {
  Seen s = End(kLister, kListerLog, Ending(Reason::kNoInclusionFile, {"VANTRIX.INC"}));
  EXPECT_EQ(s.waits, 1);
  // Nothing is in the file yet: the lister writes the reason only after the key.
  EXPECT_EQ(s.log_at_wait, "");
  EXPECT_NE(s.row19_at_wait.find("The error is: Could not find VANTRIX.INC!"), std::string::npos) << s.row19_at_wait;
  EXPECT_EQ(s.log, "!!! Shutting down: Reason #32 - Could not find VANTRIX.INC!\r\n[Log file closed (error): <time>]\r\n");
  EXPECT_EQ(s.note, "VANTRIX: ended with reason 32: Could not find VANTRIX.INC! (see VANTRIX.LOG)");
}

TEST_F(Shutdown, TheEditorLogsTheReasonBeforeItWaits) {
  Seen s = End(kEditor, kEditorLog, Ending(Reason::kSettingsNotSaved));
  EXPECT_EQ(s.waits, 1);
  EXPECT_EQ(s.log_at_wait, "!!! Shutting down: Reason #33 - Could not create VANTRIX.INI\r\n");
  // Between the wait and the end the editor adds nothing but the closing line.
  EXPECT_EQ(s.log, s.log_at_wait + "[Log file closed (error): <time>]\r\n");
  EXPECT_EQ(s.note, "VTXCFG: ended with reason 33: Could not create VANTRIX.INI (see VANTRIX.LOG)");
  EXPECT_NE(s.goodbye.find("THANKS FOR USING VTXconfig v1.10!"), std::string::npos) << s.goodbye;
}

TEST_F(Shutdown, TheLostCallerIsLoggedWithoutTheErrorScreen) {
  Seen s = End(kLister, kListerLog, Ending(Reason::kModemError));
  // No key is waited for here, although the closing line still says error.
  EXPECT_EQ(s.waits, 0);
  EXPECT_EQ(s.log, "!!! Shutting down: Reason #27 - Modem error.\r\n[Log file closed (error): <time>]\r\n");
  EXPECT_EQ(s.note, "VANTRIX: ended with reason 27: Modem error. (see VANTRIX.LOG)");
}

TEST_F(Shutdown, TheMessageIsCutToTheLogsLineLimitAndTheEditorsScreenLinesTo80) {
  const std::string name(600, 'N');
  Seen lister = End(kLister, kListerLog, Ending(Reason::kNamedInclusionMissing, {name}));
  const std::string whole = "Cound not find the /I specified file (" + name + ")!";
  const std::string line = "!!! Shutting down: Reason #17 - " + whole.substr(0, 511);
  EXPECT_EQ(lister.log, line.substr(0, 511) + "\r\n[Log file closed (error): <time>]\r\n");
  EXPECT_EQ(lister.note, "VANTRIX: ended with reason 17: " + whole.substr(0, 511) + " (see VANTRIX.LOG)");
  // The editor's run then starts without the lister's lines in the log.
  std::filesystem::remove(path_);
  Seen editor = End(kEditor, kEditorLog, Ending(Reason::kNamedInclusionMissing, {name}));
  EXPECT_EQ(editor.note, "VTXCFG: ended with reason 17: " + whole.substr(0, 160) + " (see VANTRIX.LOG)");
  // The message row is made of 80 characters at most, three colour pairs among them: 74 show, centred.
  EXPECT_EQ(editor.row19_at_wait, "  The error is: " + whole.substr(0, 60) + "    ");
}

TEST_F(Shutdown, TheEndMemoryLineIsADebugLine) {
  RunLog log(kListerLog);
  platform::TheConsole().SetKeySource(platform::NoKeys());
  ASSERT_TRUE(log.Open(path_));
  // Entries and debug lines are switched separately: with entries off the closing line is dropped,
  // yet the memory line is still written.
  log.SetEntries(false);
  log.SetOkDebug(true);
  bye(kLister, log, Ending(Reason::kFinished));
  log.Close();
  const std::string logged = e2e::ReadFile(path_);
  // Searching backwards from position 0 can match only at the start, so this says that the log
  // begins with the memory line.
  EXPECT_EQ(logged.rfind("DEBUG: Memory left @ end: ", 0), 0u) << logged;
  EXPECT_EQ(logged.find("closed"), std::string::npos) << logged;  // entries are off
}

}  // namespace
