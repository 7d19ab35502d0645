// Fatal signals end the lister and the editor as the signal does, after cleaning up: no temporary
// file is left, the lines logged so far are in the log and the "(error)" closing line follows them.
// Each run is held at a key wait with a temporary report on disk, then signalled.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/mini_bbs.h"
#include "tests/support/started.h"

namespace {

namespace fs = std::filesystem;
using e2e::Crlf;

const std::string kOpened = "\n[Vantrix v2.10 log file opened: <time>]\n";
const std::string kClosedByError = "[Log file closed (error): <time>]\n";
// What the lister has logged when it waits at the error screen of a missing inclusion file.
const std::string kLoggedAtErrorScreen = kOpened + "   Opening VANTRIX.LST in create mode.\n" +
                                         "   Number of directories is: 3\n" + "ERR: Vantrix could not locate NOSUCH.INC!\n" +
                                         "\n 0 files processed -- 0k bytes\nTotal time to run: 0 min., 1 sec.\n";
const std::string kOldReport = "Old report\r\n";

struct SignalCase {
  const char* name;
  int number;
  bool closing_line;  // the log gets the "(error)" closing line
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << "SIG" << c.name; }

std::string CaseName(const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; }

const std::vector<SignalCase>& FatalSignals() {
  static const std::vector<SignalCase> cases = {
      {"HUP", SIGHUP, true},       {"INT", SIGINT, true},       {"QUIT", SIGQUIT, true},
      {"USR1", SIGUSR1, true},     {"USR2", SIGUSR2, true},     {"PIPE", SIGPIPE, true},
      {"ALRM", SIGALRM, true},     {"TERM", SIGTERM, true},     {"XCPU", SIGXCPU, true},
      {"XFSZ", SIGXFSZ, true},     {"VTALRM", SIGVTALRM, true}, {"PROF", SIGPROF, true},
      {"STKFLT", SIGSTKFLT, true}, {"IO", SIGIO, true},         {"PWR", SIGPWR, true},
      {"RTMIN", SIGRTMIN, true},   {"RTMAX", SIGRTMAX, true},   {"ABRT", SIGABRT, false},
  };
  return cases;
}

// The small BBS with an old report, whose settings name an inclusion file that is not there: the
// run creates its temporary report, then stops at the error screen until a key comes.
class HeldLister {
 public:
  HeldLister() {
    minibbs::Bbs bbs = minibbs::Small();
    bbs.ini.IFile = "NOSUCH.INC";
    bbs.files["VANTRIX.LST"] = kOldReport;
    bbs.Write(dir_.path());
    before_ = minibbs::Snapshot(dir_.path());
  }
  const fs::path& dir() const { return dir_.path(); }
  std::string Log() const { return minibbs::NormalLog(e2e::ReadFile(dir_ / "VANTRIX.LOG")); }
  // The files the run left changed, added or removed, the log apart.
  std::vector<std::string> Changed() const {
    minibbs::Tree after = minibbs::Snapshot(dir_.path());
    std::vector<std::string> changed;
    for (const auto& [path, bytes] : after) {
      auto old = before_.find(path);
      if (path != "VANTRIX.LOG" && (old == before_.end() || old->second != bytes)) changed.push_back(path);
    }
    for (const auto& [path, bytes] : before_)
      if (!after.count(path)) changed.push_back(path + " (removed)");
    return changed;
  }

 private:
  e2e::TempDir dir_;
  minibbs::Tree before_;
};

bool AtErrorScreen(const e2e::Started& run) { return run.ScreenShows("Press any key!"); }

class ListerSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(ListerSignal, EndsByTheSignalWithTheLogClosedAndNoTemporaryFile) {
  HeldLister bbs;
  e2e::Started run(bbs.dir(), {});
  ASSERT_TRUE(run.WaitFor([&] { return AtErrorScreen(run); })) << run.Err();
  ASSERT_EQ(kill(run.pid(), GetParam().number), 0);
  int status = run.Wait();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), GetParam().number);
  EXPECT_EQ(bbs.Changed(), std::vector<std::string>{});  // the old report stays, the temporary one is gone
  EXPECT_EQ(bbs.Log(), Crlf(kLoggedAtErrorScreen + (GetParam().closing_line ? kClosedByError : "")));
}

INSTANTIATE_TEST_SUITE_P(Signals, ListerSignal, ::testing::ValuesIn(FatalSignals()), CaseName);

// The VANTRIX.$$$ that /I: wrote for this run goes with it (here the run stops at the error screen of
// a wrong /DS value, after /I: has written it).
TEST(ListerSignalAfterIColon, RemovesTheRunsOwnVantrixTemporaryInclusionFile) {
  HeldLister bbs;
  e2e::RunOptions options;
  options.args = {"/I:UPLOADS", "/DS300"};
  e2e::Started run(bbs.dir(), options);
  ASSERT_TRUE(run.WaitFor([&] { return AtErrorScreen(run); })) << run.Err();
  const fs::path own = bbs.dir() / (".VANTRIX.$$$.vtx-" + std::to_string(run.pid()));
  EXPECT_TRUE(fs::exists(own));
  ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
  int status = run.Wait();
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_FALSE(fs::exists(own));
  EXPECT_EQ(bbs.Changed(), std::vector<std::string>{});
}

// SIGKILL cannot be caught: what was logged is in the file all the same.
TEST(ListerKilled, KeepsEveryLineLoggedBeforeSigkill) {
  HeldLister bbs;
  e2e::Started run(bbs.dir(), {});
  ASSERT_TRUE(run.WaitFor([&] { return AtErrorScreen(run); })) << run.Err();
  ASSERT_EQ(kill(run.pid(), SIGKILL), 0);
  int status = run.Wait();
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(bbs.Log(), Crlf(kLoggedAtErrorScreen));
  EXPECT_EQ(e2e::ReadFile(bbs.dir() / "VANTRIX.LST"), kOldReport);
}

// The mask of one signal in a /proc/PID/status line ("SigIgn:", "SigCgt:").
bool InMask(pid_t pid, const std::string& field, int number) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) != 0) continue;
    unsigned long long mask = std::strtoull(line.c_str() + field.size(), nullptr, 16);
    return (mask >> (number - 1)) & 1;
  }
  ADD_FAILURE() << "no " << field << " for " << pid;
  return false;
}

struct IgnoredCase {
  const char* name;
  int number;
};
void PrintTo(const IgnoredCase& c, std::ostream* os) { *os << "SIG" << c.name; }

class ListerIgnoredSignal : public ::testing::TestWithParam<IgnoredCase> {};

// Under nohup (or any parent that ignores a signal) the signal stays ignored; otherwise it is caught.
TEST_P(ListerIgnoredSignal, StaysIgnoredAndTheRunGoesOn) {
  HeldLister bbs;
  e2e::Started run(bbs.dir(), {}, {.ignored_signal = GetParam().number});
  ASSERT_TRUE(run.WaitFor([&] { return AtErrorScreen(run); })) << run.Err();
  EXPECT_TRUE(InMask(run.pid(), "SigIgn:", GetParam().number));
  EXPECT_FALSE(InMask(run.pid(), "SigCgt:", GetParam().number));
  ASSERT_EQ(kill(run.pid(), GetParam().number), 0);
  run.CloseInput();  // the key wait ends, and so does the run
  int status = run.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 32);
}

TEST_P(ListerIgnoredSignal, IsCaughtWhenNotIgnoredAtStart) {
  HeldLister bbs;
  e2e::Started run(bbs.dir(), {});
  ASSERT_TRUE(run.WaitFor([&] { return AtErrorScreen(run); })) << run.Err();
  EXPECT_TRUE(InMask(run.pid(), "SigCgt:", GetParam().number));
  EXPECT_FALSE(InMask(run.pid(), "SigIgn:", GetParam().number));
}

INSTANTIATE_TEST_SUITE_P(Signals, ListerIgnoredSignal,
                         ::testing::Values(IgnoredCase{"HUP", SIGHUP}, IgnoredCase{"INT", SIGINT},
                                           IgnoredCase{"TERM", SIGTERM}, IgnoredCase{"USR1", SIGUSR1},
                                           IgnoredCase{"PIPE", SIGPIPE}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The editor: its lines are in the log as they are logged, and a signal closes its block.

const std::string kEditorOpened = "\n[VTXconfig v1.10 log opened: <time>]\n";
const std::string kQuietToggled = "\xFA\xF9> (D) Quiet Mode          : ON \n";

class EditorSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(EditorSignal, EndsByTheSignalKeepingItsLinesAndClosingTheBlock) {
  HeldLister bbs;
  const std::string ini = e2e::ReadFile(bbs.dir() / "VANTRIX.INI");
  e2e::RunOptions options;
  options.binary = VTXCFG_BIN;
  options.input = "D";
  e2e::Started run(bbs.dir(), options);
  ASSERT_TRUE(run.WaitFor([&] { return bbs.Log().find(Crlf(kQuietToggled)) != std::string::npos; })) << bbs.Log();
  ASSERT_EQ(kill(run.pid(), GetParam().number), 0);
  int status = run.Wait();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), GetParam().number);
  EXPECT_EQ(bbs.Log(), Crlf(kEditorOpened + kQuietToggled + (GetParam().closing_line ? kClosedByError : "")));
  EXPECT_EQ(e2e::ReadFile(bbs.dir() / "VANTRIX.INI"), ini);
  EXPECT_EQ(bbs.Changed(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, EditorSignal,
                         ::testing::Values(SignalCase{"HUP", SIGHUP, true}, SignalCase{"INT", SIGINT, true},
                                           SignalCase{"TERM", SIGTERM, true}, SignalCase{"USR1", SIGUSR1, true},
                                           SignalCase{"PIPE", SIGPIPE, true}, SignalCase{"ALRM", SIGALRM, true},
                                           SignalCase{"XCPU", SIGXCPU, true}, SignalCase{"KILL", SIGKILL, false}),
                         CaseName);

}  // namespace
