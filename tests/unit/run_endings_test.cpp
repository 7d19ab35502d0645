// A run's end decided at depth travels up to main as an Ending: the routine that decides it draws
// nothing and waits for no key; only the shutdown main runs does.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/run_log.h"
#include "common/shutdown.h"
#include "common/wwiv.h"
#include "lister/inclusion.h"
#include "lister/log.h"
#include "lister/options.h"
#include "lister/output_guard.h"
#include "lister/remote.h"
#include "lister/settings_check.h"
#include "lister/switches.h"
#include "platform/console.h"
#include "tests/support/e2e.h"

namespace {

namespace fs = std::filesystem;

// Counts every key asked for.
class CountedKeys : public platform::KeySource {
 public:
  // The counter belongs to the fixture, so it must outlive the console's use of this source.
  explicit CountedKeys(int* reads) : reads_(reads) {}
  // A key is always ready, so a routine that wrongly waits for one returns and is counted instead
  // of hanging the test.
  bool KeyWaiting() override { return true; }
  int ReadKey() override {
    ++*reads_;
    return 'x';
  }

 private:
  int* reads_;
};

class RunEndings : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::current_path(dir_.path());
    con_.SetKeySource(std::make_unique<CountedKeys>(&reads_));
    // The screen is filled with a known character, so text drawn by the tested code would leave a
    // mark that EndingOf can find.
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col) con_.PutCell(col, row, '#', 0x47);
  }
  void TearDown() override {
    // The console is shared and outlives the fixture. The key source must go now, since it points
    // at reads_, which is about to be destroyed.
    con_.SetKeySource(nullptr);
    // The temporary folder is left before dir_ is destroyed.
    fs::current_path(previous_);
  }
  // The ending a call threw; the screen and the keys are left as they were.
  template <class Call>
  Ending EndingOf(Call call) {
    // Only an Ending is caught; another exception type passes through and fails the test. Keys and
    // screen are checked at the moment of the catch, before a shutdown could touch them.
    try {
      call();
    } catch (const Ending& e) {
      EXPECT_EQ(reads_, 0);
      for (int row = 0; row < 25; ++row) EXPECT_EQ(con_.screen().RowBytes(row), std::string(80, '#')) << row;
      return e;
    }
    ADD_FAILURE() << "no ending";
    // The failure is already recorded; this value just lets the caller's comparisons go on.
    return Ending(Reason::kFinished);
  }

  // Read while the fixture is being built, before SetUp changes the folder.
  fs::path previous_ = fs::current_path();
  e2e::TempDir dir_;
  platform::Console& con_ = platform::TheConsole();
  int reads_ = 0;
};

TEST_F(RunEndings, SwitchesThatEndTheRunThrowTheirReasons) {
  struct Case {
    std::vector<std::string> args;
    Reason reason;
    std::string message;
  };
  const Case cases[] = {
      {{"/DS300"}, Reason::kDslOutOfRange, "DSL entered was not between 0 and 255!"},
      {{"/DAZ"}, Reason::kDarOutOfRange, "DAR entered was not between A and P!"},
      {{"/KTOOLONGNAME.ZIP"}, Reason::kMaskTooLong, "Invalid file mask, filename too long."},
      {{"/I"}, Reason::kNoInclusionFileName, "/I switch (no filename specified)"},
      {{"/I:"}, Reason::kNoDataFileName, "/I: was used, but no filename was specified!"},
      {{"/INOSUCH"}, Reason::kNamedInclusionMissing, "Cound not find the /I specified file (NOSUCH.INC)!"},
      {{"/WNOSUCH.CLR"}, Reason::kColorFileMissing, "/W specified filename (NOSUCH.CLR) not found"},
      {{"/A!"}, Reason::kInclusionFileNotMade, "Error creating VANTRIX.INC -- inclusion file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // Options, log and guard are made anew for each case, so one switch cannot affect the next.
    Options options;
    options.args = c.args;
    ConfigRec syscfg;
    syscfg.datadir = "DATA\\";
    RunLog log(kListerLog);
    OutputGuard guard(log, options, syscfg);
    TemporaryInclusion temporary;
    Ending e = EndingOf([&] { ParseSwitches(options, log, syscfg, guard, temporary); });
    EXPECT_EQ(e.reason, c.reason);
    EXPECT_EQ(e.message, c.message);
  }
}

TEST_F(RunEndings, AFailedMessageOrTheCallersStopEndsTheRun) {
  EXPECT_EQ(EndingOf([] { CheckRemote(RemoteStatus::kFailed); }).reason, Reason::kModemError);
  Ending stop = EndingOf([] { CheckRemote(RemoteStatus::kStopped); });
  EXPECT_EQ(stop.reason, Reason::kCallerStopped);
  EXPECT_EQ(stop.message, "User aborted from remote.");
  // An Ending thrown here would escape and fail the test, so returning is the check.
  CheckRemote(RemoteStatus::kSent);  // goes on
}

TEST_F(RunEndings, ASettingsFileThatCannotBeReadEndsTheRun) {
  IniRec ini;
  // The fresh temporary folder holds no settings file, which is what makes the read fail.
  EXPECT_EQ(EndingOf([&] { ReadConfigFile(ini); }).reason, Reason::kSettingsUnreadable);
}

}  // namespace
