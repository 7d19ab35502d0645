// Door runs with real terminals: the lister's local screen in tmux while a caller is on the line, and
// a real telnet client (in tmux) as the caller.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "tests/support/door.h"
#include "tests/support/e2e.h"
#include "tests/support/tmux.h"
#include "tools/bbs_writer.h"

namespace {

using std::chrono::seconds;

class DoorTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so a machine without tmux reports
    // one clear failure instead of a row of timeouts.
    ASSERT_TRUE(tmux::Installed()) << "tmux is not installed: tools/install-deps.sh installs it";
  }
};

std::string Log(const e2e::TempDir& dir) { return e2e::LogWithoutTimes(e2e::ReadFile(dir / "VANTRIX.LOG")); }

bool ShowsStatusScreen(const std::vector<std::string>& rows) {
  // Rows count from 0, so the title is on the third line and the command line on the twenty-first.
  // The size is tested first, which makes a short pane give false instead of an access past the
  // end.
  return rows.size() >= 21 && rows[2].find("Vantrix v2.10 Master Files Lister and MORE!") != std::string::npos &&
         rows[20].find("Command Line Used:") != std::string::npos;
}

TEST_F(DoorTmux, TheLocalScreenFollowsTheRunAndTypedKeysDoNotEcho) {
  // The one listed directory is the last: until then the run only sends its counter to the caller.
  constexpr int kDirectories = 400;
  // The caller's bytes and the exit status go to a folder of their own, apart from the BBS that
  // the lister works on.
  e2e::TempDir dir, io;
  door::WriteBbs(dir.path(), kDirectories, kDirectories - 1);
  bbswriter::WriteFile(dir / "CHAIN.TXT", door::ChainFile("JOHN DOE", 0, 1));
  const std::string received = (io / "received").string();
  const std::string rc = (io / "rc").string();
  // The peer holds the caller's end and starts the lister with the line on descriptor 3, while the
  // lister's screen stays in the pane. The semicolon before echo writes the status file however
  // the run ended, so its appearance serves as the sign that all is over.
  std::string command = "cd " + e2e::ShellQuote(dir.path().string()) +
                        " && env COMSPEC=/bin/sh VANTRIX_NODELAY=1 TZ=UTC VANTRIX_COM1=fd:3 " + e2e::ShellQuote(DOOR_PEER_BIN) +
                        " " + e2e::ShellQuote(received) + " --fd 3 -- " + e2e::ShellQuote(VANTRIX_BIN) + " /.; echo $? >" +
                        e2e::ShellQuote(rc);
  tmux::Session s(command);
  ASSERT_TRUE(s.started());
  std::string text;
  ASSERT_TRUE(s.WaitFor([&](const std::string&) { return e2e::ReadFile(received).find("Processing") != std::string::npos; },
                        seconds(20), &text))
      << text;
  // The letters are chosen so that an echo leaves "qj" in the pane, a pair the status screen is
  // not expected to show.
  s.Type("qjqjq");

  // Looks at the pane while the caller's counter runs: each look taken before the totals were sent
  // (and after counter 10, when the screen has long been drawn) is of the run in progress.
  int looks = 0;
  std::set<int> bars;
  for (const auto give_up = std::chrono::steady_clock::now() + seconds(60);
       std::chrono::steady_clock::now() < give_up;) {
    // The pane has to be read before the caller's bytes. If those hold no totals yet, the pane
    // read earlier must come from the run in progress; the other way round, the run could end
    // between the two reads.
    const std::vector<std::string> rows = s.Rows();
    const std::string sent = e2e::ReadFile(received);
    if (sent.find("Total files") != std::string::npos) break;
    // Earlier counts stay in the file, so once 10 has been sent this is true on every later pass.
    // The padding keeps 100 from matching, since that is sent with one space.
    if (sent.find("\b\b\b\b  10") != std::string::npos) {
      ++looks;
      std::string pane;
      for (const std::string& row : rows) pane += row + "\n";
      EXPECT_TRUE(ShowsStatusScreen(rows)) << "look " << looks << ":\n" << pane;
      EXPECT_EQ(pane.find("qj"), std::string::npos) << "typed keys echoed:\n" << pane;
      if (rows.size() > 7) bars.insert(tmux::Count(rows[7], "≡"));  // the directories' progress bar
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Without a minimum number of looks, a run that ended too early would pass with none of the
  // checks in the loop made.
  EXPECT_GE(looks, 5);
  EXPECT_GE(bars.size(), 2u) << "the progress bar never moved on the screen";
  ASSERT_TRUE(s.WaitFor([&](const std::string&) { return e2e::Exists(rc); }, seconds(60), &text)) << text;
  EXPECT_EQ(std::atoi(e2e::ReadFile(rc).c_str()), 0);
  EXPECT_NE(e2e::ReadFile(received).find("Total files"), std::string::npos);
}

TEST_F(DoorTmux, KeyWaitsOnTheLocalTerminalEndWhenNobodyPressesAKey) {
  struct Case {
    const char* name;
    // This goes into the command unquoted, so that the shell passes it on as two arguments.
    const char* args;
    int status;
    const char* screen;  // seen on the terminal while it waits
  };
  const Case cases[] = {
      {"help pages", "/. /?", 0, "Vantrix v2.10 HELP, SCREEN 1"},
      {"error screen", "/. /I", 16, "Press any key!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir, io;
    door::WriteBbs(dir.path(), 3);
    bbswriter::WriteFile(dir / "CHAIN.TXT", door::ChainFile("JOHN DOE", 0, 1));
    const std::string rc = (io / "rc").string();
    tmux::Session s("cd " + e2e::ShellQuote(dir.path().string()) +
                    " && env COMSPEC=/bin/sh VANTRIX_NODELAY=1 TZ=UTC VANTRIX_COM1=fd:3 VANTRIX_LINE_TIMEOUT=1 " +
                    e2e::ShellQuote(DOOR_PEER_BIN) + " " + e2e::ShellQuote((io / "received").string()) + " --fd 3 -- " +
                    e2e::ShellQuote(VANTRIX_BIN) + " " + c.args + "; echo $? >" + e2e::ShellQuote(rc));
    ASSERT_TRUE(s.started());
    std::string text;
    // A missed screen is recorded without ending the test, so the exit status is still checked
    // afterwards.
    EXPECT_TRUE(s.WaitFor([&](const std::string& t) { return t.find(c.screen) != std::string::npos; }, seconds(20), &text))
        << text;
    ASSERT_TRUE(s.WaitFor([&](const std::string&) { return e2e::Exists(rc); }, seconds(30), &text)) << text;
    EXPECT_EQ(std::atoi(e2e::ReadFile(rc).c_str()), c.status);
  }
}

// A listener on the loopback interface, on a port the system chooses.
class Listener {
 public:
  Listener() {
    // The close-on-exec flag keeps the listening socket out of the programs the test starts later.
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The address starts out zeroed, so bind gets port 0 and the system picks a free one, which
    // getsockname then writes back into the same structure. The calls stop at the first failure
    // and port_ stays 0, which the test checks before it starts the client.
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 1) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      ADD_FAILURE() << "no listener";
      return;
    }
    port_ = ntohs(a.sin_port);
  }
  ~Listener() {
    if (fd_ >= 0) close(fd_);
  }
  int port() const { return port_; }
  // The next connection, or -1 when none comes within `ms`.
  int Accept(int ms) const {
    struct pollfd p {fd_, POLLIN, 0};
    // A timeout gives 0 and an error -1, so both end as "no connection". Otherwise the accepted
    // descriptor belongs to the caller of this method, who has to close it.
    if (poll(&p, 1, ms) != 1) return -1;
    return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST_F(DoorTmux, CtrlCInARealTelnetClientStopsTheRunAndTheClientGetsItsTimingMark) {
  ASSERT_EQ(std::system("command -v telnet >/dev/null 2>&1"), 0) << "telnet is not installed (tools/install-deps.sh)";
  e2e::TempDir dir, io;
  door::WriteBbs(dir.path(), 1000);
  bbswriter::WriteFile(dir / "CHAIN.TXT", door::ChainFile("JOHN DOE", 0, 1));
  Listener listener;
  ASSERT_GT(listener.port(), 0);
  // The client is the pane's own process: no shell beside it takes the Ctrl-C.
  tmux::Session s("exec telnet 127.0.0.1 " + std::to_string(listener.port()));
  ASSERT_TRUE(s.started());
  const int line = listener.Accept(20000);
  ASSERT_GE(line, 0) << "the telnet client did not connect";

  pid_t pid = door::StartOnLine(dir.path(), {"/."}, {{"VANTRIX_COM1", "fd:0,telnet"}}, line, io.path());
  std::string text;
  ASSERT_TRUE(s.WaitFor([](const std::string& t) { return t.find("Processing 1000 directories:") != std::string::npos; },
                        seconds(20), &text))
      << text;
  s.Keys("C-c");
  // The farewell below may only be sent once the lister has ended, so that it follows everything
  // the lister wrote. The test keeps its own descriptor for the line, so the connection outlives
  // the lister.
  const int status = door::WaitFor(pid, seconds(60));

  // A client still waiting for its timing mark would throw this away.
  const std::string bye = "\r\nDOOR ENDED\r\n";
  // If the client has already gone, MSG_NOSIGNAL makes send return an error that this check
  // reports, instead of a signal that would end the whole test program.
  EXPECT_EQ(send(line, bye.data(), bye.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bye.size()));
  EXPECT_TRUE(s.WaitFor([](const std::string& t) { return t.find("DOOR ENDED") != std::string::npos; }, seconds(20),
                        &text))
      << text;
  close(line);

  EXPECT_EQ(status, 0);
  // The pane text was taken when the farewell appeared, after all the lister's output, so totals
  // from a completed run would have been sent by then.
  EXPECT_EQ(text.find("Total files"), std::string::npos) << "the run went on to its end:\n" << text;
  EXPECT_FALSE(e2e::Exists(dir / "VANTRIX.LST")) << "a stopped run leaves no report";
  const std::string log = Log(dir);
  EXPECT_EQ(log.find("!!! Shutting down"), std::string::npos) << log;
  EXPECT_NE(log.find("[Log file closed (finished): <time>]\r\n"), std::string::npos) << log;
  EXPECT_EQ(e2e::ReadFile(io / "err"), "");
}

}  // namespace
