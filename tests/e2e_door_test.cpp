// Whole door runs: the lister started as a WWIV chain, with the caller on the other end of a socketpair.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/door.h"
#include "tests/support/e2e.h"
#include "tools/bbs_writer.h"

namespace {

// Starts the lister as a door on small generated boards and checks what the caller receives, the
// exit status and the log. Each test writes a board and a chain file into its own temporary
// folder, ties COM1 to a descriptor through VANTRIX_COM1, and hands the run to RunDoor, which
// plays the caller until the program has ended. Board and chain file must be in place before
// RunDoor, since it starts the program at once. The log is read only afterwards, with its times
// replaced by a fixed mark so that it can be searched for exact text.
std::string Log(const e2e::TempDir& dir) { return e2e::LogWithoutTimes(e2e::ReadFile(dir / "VANTRIX.LOG")); }

// The lines a door run on COM1 logs at its start.
std::string ChainLog(const std::string& node, const std::string& chain, const std::string& user) {
  // The tests search for this whole block in one piece, so another log line between these five
  // would fail them. COM1 is fixed in the text: it fits only chain files written with port 1.
  return "*>*>*> VANTRIX is executing from WWIV (Node " + node + " -- " + chain + ")! <*<*<*\r\n"
         "       User executing program: " + user + "\r\n"
         "The modem is returning 0x60b0 on COM1\r\n"
         "       Modem access is successful.\r\n"
         ">*>*>* Modem port (COM1) is being used. *<*<*<\r\n";
}

// What a caller sees of a run over three directories (two files, 2k + 4k).
const std::string kPlainRun =
    "\nDoor Test BBS is building file list.\n\r"
    "Processing 3 directories:\r\n"
    "0000"
    "\b\b\b\b   0"
    "\b\b\b\b   1"
    "\b\b\b\b   2"
    "\r\n\nTotal files: 2"
    "\r\nTotal bytes: 6k\n\n\r";

// The same text as kPlainRun once the colour sequences are taken out. The colour is sent again
// with each counter message, after the four backspaces, so a counter is longer here than the eight
// bytes ExpectCountersOnly counts on.
const std::string kAnsiRun =
    "\n\x1b[1;36mDoor Test BBS \x1b[0;36mis building file list.\n\r"
    "\x1b[0;32mProcessing \x1b[1;32m3 \x1b[0;32mdirectories\x1b[1;37m:\r\n"
    "\x1b[1;35m0000"
    "\b\b\b\b\x1b[1;35m   0"
    "\b\b\b\b\x1b[1;35m   1"
    "\b\b\b\b\x1b[1;35m   2"
    "\r\n\n\x1b[0;31mTotal files\x1b[1;37m: \x1b[1;31m2"
    "\x1b[0;31m\r\nTotal bytes\x1b[1;37m: \x1b[1;31m6k\n\n\r";

// The start of a 300-directory run without ANSI, up to the counter start.
const std::string kLongRunHead =
    "\nDoor Test BBS is building file list.\n\r"
    "Processing 300 directories:\r\n"
    "0000";

// The part after kLongRunHead: whole counter messages for 0, 1, 2, ... in order, fewer than all 300.
void ExpectCountersOnly(const std::string& rest) {
  // A message is four backspaces and a number padded to four columns, eight bytes in all. Three
  // messages make 24 bytes; 27 would mean that a fourth was cut after three bytes.
  ASSERT_EQ(rest.size() % 8, 0u) << "a counter message was cut: " << ::testing::PrintToString(rest);
  // A full run would show 0 to 299, that is 300 messages or 2400 bytes. Fewer shows that the
  // caller's action ended the run early.
  ASSERT_LT(rest.size() / 8, 300u) << "the run went through every directory";
  for (size_t i = 0; i * 8 < rest.size(); ++i) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "\b\b\b\b%4zu", i);
    // A failed ASSERT here leaves only this helper; the calling test goes on with its log checks.
    ASSERT_EQ(rest.substr(i * 8, 8), expected) << "counter " << i;
  }
}

TEST(DoorRun, CallerReceivesTheWholeRunWithAndWithoutAnsi) {
  struct Case {
    const char* name;
    int ansi;
    // Must be the number named in com1: one says where the socket is put in the child, the other
    // tells the lister where to look.
    int line_fd;
    std::string com1;
    const std::string* expected;
  };
  const Case cases[] = {
      {"ANSI on, socket on fd 3", 1, 3, "fd:3", &kAnsiRun},
      {"ANSI off, socket on fd 3", 0, 3, "fd:3", &kPlainRun},
      {"ANSI off, socket as standard input", 0, 0, "fd:0", &kPlainRun},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    door::WriteBbs(dir.path(), 3);
    bbswriter::WriteFile(dir / "CHAIN.TXT", door::ChainFile("JOHN DOE", c.ansi, 1));

    door::DoorRun run;
    run.args = {"/."};
    run.env = {{"VANTRIX_COM1", c.com1}};
    run.line_fd = c.line_fd;
    door::DoorResult r = door::RunDoor(dir.path(), run);

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.received, *c.expected);
    if (!c.ansi) {
      // Already implied by the comparison above, but names the cause when a stray escape sequence
      // is what went wrong.
      EXPECT_EQ(r.received.find('\x1b'), std::string::npos);
    }
    std::string log = Log(dir);
    EXPECT_NE(log.find(ChainLog("0", "CHAIN.TXT", "JOHN DOE")), std::string::npos) << log;
    // The files hold 2048 and 5000 bytes. 7048 / 1024 is 6.88, and rounding down gives 6k, whether
    // done per file (2 + 4) or on the sum.
    EXPECT_NE(log.find("\r\n 2 files processed -- 6k bytes\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[Log file closed (finished): <time>]\r\n"), std::string::npos) << log;
  }
}

TEST(DoorRun, NodeSevenReadsChain007) {
  e2e::TempDir dir;
  door::WriteBbs(dir.path(), 3);
  // The two chain files differ in both user name and ANSI flag, so reading the wrong one shows
  // twice: in the logged name and as colour in the received text.
  bbswriter::WriteFile(dir / "CHAIN.TXT", door::ChainFile("NODE ONE", 1, 1));
  bbswriter::WriteFile(dir / "CHAIN.007", door::ChainFile("NODE SEVEN", 0, 1));

  door::DoorRun run;
  run.args = {"/.7"};
  run.env = {{"VANTRIX_COM1", "fd:3"}};
  door::DoorResult r = door::RunDoor(dir.path(), run);

  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.received, kPlainRun);
  std::string log = Log(dir);
  EXPECT_NE(log.find(ChainLog("7", "CHAIN.007", "NODE SEVEN")), std::string::npos) << log;
}

TEST(DoorRun, ChainFileWithoutAPortLineKeepsTheRunLocal) {
  e2e::TempDir dir;
  door::WriteBbs(dir.path(), 3);
  bbswriter::WriteFile(dir / "CHAIN.TXT", door::ChainFile("JOHN DOE", 1, 1, 20));

  door::DoorRun run;
  run.args = {"/."};
  // The line is offered all the same, so the empty received text below shows that the lister left
  // it alone, not that it had none.
  run.env = {{"VANTRIX_COM1", "fd:3"}};
  door::DoorResult r = door::RunDoor(dir.path(), run);

  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.received, "");
  std::string log = Log(dir);
  EXPECT_NE(log.find("*>*>*> VANTRIX is executing from WWIV (Node 0 -- CHAIN.TXT)! <*<*<*\r\n"
                     "       User executing program: JOHN DOE\r\n"
                     ">*>*>* ERR: Modem port (COM0) is not being used. *<*<*<\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("The modem is returning"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\n 2 files processed -- 6k bytes\r\n"), std::string::npos) << log;
}

TEST(DoorRun, CallerPressingCtrlCEndsTheRunNormally) {
  e2e::TempDir dir;
  // Enough directories that the run is still counting when the caller acts; the small socket
  // buffer set by StartedDoor keeps the lister from running far ahead.
  door::WriteBbs(dir.path(), 300);
  bbswriter::WriteFile(dir / "CHAIN.TXT", door::ChainFile("JOHN DOE", 0, 1));

  door::DoorRun run;
  run.args = {"/."};
  run.env = {{"VANTRIX_COM1", "fd:3"}};
  run.caller = door::Caller::kStops;
  // The caller acts once this text has arrived, so the stop falls in the counting and not in the
  // lines before it.
  run.cue = kLongRunHead;
  door::DoorResult r = door::RunDoor(dir.path(), run);

  EXPECT_EQ(r.status, 0);
  // ASSERT and not EXPECT: with less text than the head, the substr on the next line would throw.
  ASSERT_EQ(r.received.substr(0, kLongRunHead.size()), kLongRunHead);
  ExpectCountersOnly(r.received.substr(kLongRunHead.size()));
  std::string log = Log(dir);
  // A stop by the caller counts as a normal end: status 0, the log closed as finished and no
  // shutdown reason.
  EXPECT_EQ(log.find("!!! Shutting down"), std::string::npos) << log;
  EXPECT_NE(log.find("[Log file closed (finished): <time>]\r\n"), std::string::npos) << log;
  EXPECT_EQ(r.screens.find("Press any key!"), std::string::npos);
}

TEST(DoorRun, CallerHangingUpEndsTheRunWithModemError) {
  e2e::TempDir dir;
  door::WriteBbs(dir.path(), 300);
  bbswriter::WriteFile(dir / "CHAIN.TXT", door::ChainFile("JOHN DOE", 0, 1));

  door::DoorRun run;
  run.args = {"/."};
  run.env = {{"VANTRIX_COM1", "fd:3"}};
  run.caller = door::Caller::kHangsUp;
  run.cue = kLongRunHead;
  door::DoorResult r = door::RunDoor(dir.path(), run);

  // The exit status is the reason number that the log gives below.
  EXPECT_EQ(r.status, 27);
  // Only the head is compared. The caller closes its end right after the read that completed the
  // cue, so what follows may stop in the middle of a counter.
  EXPECT_EQ(r.received.substr(0, kLongRunHead.size()), kLongRunHead);
  std::string log = Log(dir);
  EXPECT_NE(log.find("The modem is returning 0x6030 on COM1\r\n"
                     "       Modem access is denied (no carrier)\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("!!! Shutting down: Reason #27 - Modem error.\r\n"
                     "[Log file closed (error): <time>]\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(r.screens.find("An error has occurred"), std::string::npos) << "no error screen";
  EXPECT_EQ(r.screens.find("Press any key!"), std::string::npos) << "no key wait";
}

}  // namespace
