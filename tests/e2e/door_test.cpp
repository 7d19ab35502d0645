// Whole door runs: the lister started as a WWIV chain, with the caller on the other end of a socketpair.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/door.h"
#include "tests/support/e2e.h"
#include "tests/support/mini_bbs.h"
#include "tools/bbs_writer.h"

namespace {

// The log goes through LogWithoutTimes first, so expected texts can spell a closing line as
// "<time>" and match whatever the clock said.
std::string Log(const e2e::TempDir& dir) { return e2e::LogWithoutTimes(e2e::ReadFile(dir / "VANTRIX.LOG")); }

// The lines a door run on COM1 logs at its start.
std::string ChainLog(const std::string& node, const std::string& chain, const std::string& user) {
  // This holds only for a COM1 line that opens. Runs that stay local log a different block after
  // the user's name, so the tests for those spell out their own text. The node and the chain file
  // must be passed as a matching pair, such as "7" with "CHAIN.007".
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

// This is the same run as kPlainRun, but the colour is sent again after the backspaces of each
// count. A counter message therefore takes 15 bytes here (4 backspaces, 7 of colour, 4 digits)
// instead of 8, so ExpectCountersOnly fits only runs without ANSI.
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
  // Without ANSI a counter message is four backspaces and a number four wide, 8 bytes in all, so
  // any remainder means the run broke off inside one. An empty rest passes, since the stop may
  // take effect before the first count. A failed ASSERT here leaves only this helper, not the test
  // that called it.
  ASSERT_EQ(rest.size() % 8, 0u) << "a counter message was cut: " << ::testing::PrintToString(rest);
  // A full run sends counts 0 to 299, which is 300 messages or 2400 bytes, so a smaller number
  // shows that the stop took effect.
  ASSERT_LT(rest.size() / 8, 300u) << "the run went through every directory";
  for (size_t i = 0; i * 8 < rest.size(); ++i) {
    char expected[16];
    // The number is padded on the left: for i = 12 the message is four backspaces, two spaces and
    // "12". Checking each index in turn also catches a skipped or repeated count.
    std::snprintf(expected, sizeof expected, "\b\b\b\b%4zu", i);
    ASSERT_EQ(rest.substr(i * 8, 8), expected) << "counter " << i;
  }
}

TEST(DoorRun, CallerReceivesTheWholeRunWithAndWithoutAnsi) {
  struct Case {
    const char* name;
    int ansi;
    // This has to be the same descriptor that com1 names, since one places the caller's socket in
    // the lister and the other tells the lister where to look for it.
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
    // The whole stream is compared, not searched, so one stray byte sent to the caller fails the
    // case.
    EXPECT_EQ(r.received, *c.expected);
    if (!c.ansi) {
      EXPECT_EQ(r.received.find('\x1b'), std::string::npos);
    }
    std::string log = Log(dir);
    EXPECT_NE(log.find(ChainLog("0", "CHAIN.TXT", "JOHN DOE")), std::string::npos) << log;
    EXPECT_NE(log.find("\r\n 2 files processed -- 6k bytes\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[Log file closed (finished): <time>]\r\n"), std::string::npos) << log;
  }
}

TEST(DoorRun, NodeSevenReadsChain007) {
  e2e::TempDir dir;
  door::WriteBbs(dir.path(), 3);
  // The two chain files differ in user name and in ANSI setting. If node 7 read CHAIN.TXT by
  // mistake, the caller would get colour codes and the log would name NODE ONE, so both checks
  // below would fail.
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
  // With the port line left out, the log gives the port as COM0. VANTRIX_COM1 still names a
  // working socket, which shows that the chain file decides whether the line is used at all.
  bbswriter::WriteFile(dir / "CHAIN.TXT", door::ChainFile("JOHN DOE", 1, 1, 20));

  door::DoorRun run;
  run.args = {"/."};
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
  // A run without a port must not ask for the modem's state, yet it still has to list the files,
  // as the next check shows.
  EXPECT_EQ(log.find("The modem is returning"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\n 2 files processed -- 6k bytes\r\n"), std::string::npos) << log;
}

TEST(DoorRun, CallerPressingCtrlCEndsTheRunNormally) {
  e2e::TempDir dir;
  // With three directories the run could be over before the key arrives. Three hundred keep the
  // counter going long enough for the stop to land in the middle.
  door::WriteBbs(dir.path(), 300);
  bbswriter::WriteFile(dir / "CHAIN.TXT", door::ChainFile("JOHN DOE", 0, 1));

  door::DoorRun run;
  run.args = {"/."};
  run.env = {{"VANTRIX_COM1", "fd:3"}};
  run.caller = door::Caller::kStops;
  // The cue ends just before the first counter message, so the caller may act at any count from
  // there on. That is why the rest is checked by its form and not against a fixed text.
  run.cue = kLongRunHead;
  door::DoorResult r = door::RunDoor(dir.path(), run);

  EXPECT_EQ(r.status, 0);
  // This has to be an ASSERT: the next line takes a substring from the end of the head, and substr
  // throws when the received text is shorter than that.
  ASSERT_EQ(r.received.substr(0, kLongRunHead.size()), kLongRunHead);
  ExpectCountersOnly(r.received.substr(kLongRunHead.size()));
  std::string log = Log(dir);
  // A stop by the caller counts as a normal end: status 0, a log closed as finished, no shutdown
  // reason and no error screen. A hang-up, tested next, differs on the first three.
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

  // The exit status is the reason number that the log gives, here 27 for a modem error.
  EXPECT_EQ(r.status, 27);
  // Only the head is compared, because how many counts still arrive around the hang-up depends on
  // timing.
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

// --- the caller's line is a line and nothing else ----------------------------------------------

// What a caller types to drive the settings editor: the output file made CONFIG.DAT, then saved.
const std::string kEditorAttack = "C\x1b" "CONFIG.DAT\r*";

// Each case makes the lister start its settings editor while the caller's socket sits where the
// editor could read keys from it, with the keys supplied as typeahead. The proof lies in the files
// afterwards: CONFIG.DAT is unchanged, the settings are the defaults and the report is written
// under its usual name.
TEST(DoorIsolation, CallerKeysNeverDriveTheSettingsEditor) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* ini;  // VANTRIX.INI before the run; null: none
    int line_fd;
    std::vector<int> also_line;
    std::string typed;
  };
  const std::string defaults = bbswriter::IniText();
  std::string old_ini = defaults;
  // Overwriting the first four characters is enough to make the settings count as old, and the
  // rest of the file stays as in the defaults.
  old_ini.replace(0, 4, "1029");
  // The cases keep c_str() pointers into defaults and old_ini, so neither string may be changed or
  // destroyed from here until the loop is done.
  const Case cases[] = {
      {"no VANTRIX.INI, the line is standard input", {"/."}, nullptr, 0, {}, kEditorAttack},
      {"an old VANTRIX.INI, the line is standard input", {"/."}, old_ini.c_str(), 0, {}, kEditorAttack},
      {"no VANTRIX.INI, the line is all three standard streams", {"/."}, nullptr, 0, {1, 2}, kEditorAttack},
      {"no VANTRIX.INI, standard input is the same socket as fd 3", {"/."}, nullptr, 3, {0}, kEditorAttack},
      // /C starts the editor as well: the caller would turn the log off and save.
      {"/C, the line is standard input", {"/.", "/C"}, defaults.c_str(), 0, {}, "O*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    door::WriteBbs(dir.path(), 3);
    if (c.ini)
      bbswriter::WriteFile(dir / "VANTRIX.INI", c.ini);
    else
      std::filesystem::remove(dir / "VANTRIX.INI");
    bbswriter::WriteFile(dir / "CHAIN.TXT", door::ChainFile("JOHN DOE", 0, 1));
    // The copy is taken after the BBS is written and before the lister starts, so any later
    // difference comes from the run.
    const std::string config = e2e::ReadFile(dir / "CONFIG.DAT");

    door::DoorRun run;
    run.args = c.args;
    run.env = {{"VANTRIX_COM1", "fd:" + std::to_string(c.line_fd)}};
    run.line_fd = c.line_fd;
    run.also_line = c.also_line;
    run.typeahead = c.typed;
    door::DoorResult r = door::RunDoor(dir.path(), run);

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(e2e::ReadFile(dir / "CONFIG.DAT"), config) << "the BBS's configuration is untouched";
    // This one check covers all the cases: where the file was missing or old the run must leave
    // fresh defaults, and with /C, where it held the defaults already, the typed "O*" must not
    // have altered it.
    EXPECT_EQ(e2e::ReadFile(dir / "VANTRIX.INI"), defaults);
    EXPECT_EQ(r.received, kPlainRun) << "the run lists as usual, and nothing else reaches the caller";
    // Finding the listing in VANTRIX.LST shows that the output file was not renamed by the typed
    // keys.
    EXPECT_NE(e2e::ReadFile(dir / "VANTRIX.LST").find("New Uploads"), std::string::npos);
    std::string log = Log(dir);
    EXPECT_NE(log.find("\r\n 2 files processed -- 6k bytes\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("(O) Log file entries"), std::string::npos) << log;
    EXPECT_EQ(log.find("(C) Output file"), std::string::npos) << log;
  }
}

// A stand-in for the settings editor that writes down the descriptors it was started with, and the
// default settings when there are none.
void WriteDescriptorLister(const std::filesystem::path& dir) {
  // The script copies this file into place when VANTRIX.INI is missing, so that the lister finds
  // settings after its editor returns and can go on with the run.
  bbswriter::WriteFile(dir / "DEFAULTS.INI", bbswriter::IniText());
  // In the script $$ stays the main shell's process id even inside $(...), so the list shows the
  // descriptors the shell itself holds, one per line as number and target, such as "0 /dev/null".
  // It is gathered in a variable first, so that the redirection to CHILD.FD does not show up as an
  // entry of its own.
  bbswriter::WriteFile(dir / "VTXCFG",
                       "#!/bin/sh\n"
                       "fds=$(for f in /proc/$$/fd/*; do echo \"${f##*/} $(readlink \"$f\")\"; done)\n"
                       "echo \"$fds\" >CHILD.FD\n"
                       "[ -f VANTRIX.INI ] || cp DEFAULTS.INI VANTRIX.INI\n");
  // The owner needs execute permission, or the script could not be started as a program.
  std::filesystem::permissions(dir / "VTXCFG", std::filesystem::perms::owner_all);
}

TEST(DoorIsolation, ChildProgramsGetNoDescriptorOfTheCaller) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool ini;  // else the editor starts for the missing settings, before the chain file is read
    int line_fd;
    std::vector<int> also_line;
  };
  const Case cases[] = {
      {"the line is standard input", {"/."}, false, 0, {}},
      {"the line is all three standard streams", {"/."}, false, 0, {1, 2}},
      {"the line is fd 3 and standard input", {"/."}, false, 3, {0}},
      {"the line is fd 3", {"/."}, false, 3, {}},
      {"/C, the line is fd 5 and standard error", {"/.", "/C"}, true, 5, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    door::WriteBbs(dir.path(), 3);
    if (!c.ini) std::filesystem::remove(dir / "VANTRIX.INI");
    bbswriter::WriteFile(dir / "CHAIN.TXT", door::ChainFile("JOHN DOE", 0, 1));
    WriteDescriptorLister(dir.path());

    door::DoorRun run;
    run.args = c.args;
    run.env = {{"VANTRIX_COM1", "fd:" + std::to_string(c.line_fd)}};
    run.line_fd = c.line_fd;
    run.also_line = c.also_line;
    door::DoorResult r = door::RunDoor(dir.path(), run);

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.received, kPlainRun);
    const std::string fds = e2e::ReadFile(dir / "CHILD.FD");
    // An empty listing would pass the search for sockets below without proving anything, so the
    // test stops here when the script left no output.
    ASSERT_FALSE(fds.empty()) << "the editor was not started";
    EXPECT_EQ(fds.find("socket:"), std::string::npos) << fds;
    // These are the standard streams that were the caller's socket and must have become /dev/null
    // in the child. A line on 0 with {1, 2} gives 1, 2 and 0, a line on 5 with {2} gives only 2,
    // and a line on 3 alone gives none, which leaves just the socket check.
    std::vector<int> streams = c.also_line;
    if (c.line_fd < 3) streams.push_back(c.line_fd);
    for (int stream : streams)
      EXPECT_NE(fds.find(std::to_string(stream) + " /dev/null\n"), std::string::npos) << stream << "\n" << fds;
  }
}

// A copy of the lister alone in a folder, so that no editor stands beside it.
std::string LonelyLister(const e2e::TempDir& scratch) {
  // The copy lives only as long as the scratch folder, so the caller must keep that folder until
  // the run is over. A second copy into the same folder would throw, because copy_file refuses an
  // existing target.
  const std::filesystem::path copy = scratch / "VANTRIX";
  std::filesystem::copy_file(VANTRIX_BIN, copy);
  return copy.string();
}

TEST(DoorIsolation, TheErrorScreenNeverWaitsOnTheCallersLine) {
  e2e::TempDir dir, bin;
  door::WriteBbs(dir.path(), 3);
  bbswriter::WriteFile(dir / "CHAIN.TXT", door::ChainFile("JOHN DOE", 0, 1));

  door::DoorRun run;
  run.args = {"/."};
  run.env = {{"VANTRIX_COM1", "fd:0"}};
  run.line_fd = 0;
  run.binary = LonelyLister(bin);
  run.give_up = std::chrono::seconds(30);  // a key wait on the line would last until then
  door::DoorResult r = door::RunDoor(dir.path(), run);

  // The missing editor ends the run with reason 1 before any message goes to the caller, hence the
  // empty received text below. The error screen is still drawn, and its prompt must not take the
  // socket on descriptor 0 for a keyboard.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.screens.find("Press any key!"), std::string::npos) << "the error screen was shown";
  EXPECT_EQ(r.received, "");
  EXPECT_NE(Log(dir).find("!!! Shutting down: Reason #1 - VTXCFG.EXE does not exist in the current directory!"),
            std::string::npos);
}

// The caller's socket as every standard stream, and a run that ends with a reason: the line on
// standard error that says why is the sysop's, never the caller's.
TEST(DoorIsolation, TheClosingNoteOnStandardErrorNeverReachesTheCaller) {
  e2e::TempDir dir;
  door::WriteBbs(dir.path(), 3);
  // Without this file the run fails with reason 32, and only after the caller has been told that
  // the list is being built. The test needs a failure that late, to show that the caller's own
  // messages arrive while the closing note does not.
  std::filesystem::remove(dir / "VANTRIX.INC");
  bbswriter::WriteFile(dir / "CHAIN.TXT", door::ChainFile("JOHN DOE", 0, 1));

  door::DoorRun run;
  run.args = {"/."};
  run.env = {{"VANTRIX_COM1", "fd:0"}};
  run.line_fd = 0;
  run.also_line = {1, 2};
  door::DoorResult r = door::RunDoor(dir.path(), run);

  EXPECT_EQ(r.status, 32);
  EXPECT_NE(Log(dir).find("!!! Shutting down: Reason #32 - Could not find VANTRIX.INC!"), std::string::npos);
  EXPECT_EQ(r.received.find("VANTRIX:"), std::string::npos) << ::testing::PrintToString(r.received);
  EXPECT_NE(r.received.find("is building file list."), std::string::npos) << "the caller's messages still came";
}

TEST(DoorIsolation, KeyWaitsEndWhenNobodyIsAtTheKeyboard) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    // For the help this is the third screen, so reaching it shows that the waits on the pages
    // before it ended by themselves too.
    const char* last_screen;
  };
  const Case cases[] = {
      {"the error screen", {"/.", "/I"}, 16, "Press any key!"},
      {"the help pages", {"/.", "/?"}, 0, "HELP, SCREEN 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    door::WriteBbs(dir.path(), 3);
    bbswriter::WriteFile(dir / "CHAIN.TXT", door::ChainFile("JOHN DOE", 0, 1));

    door::DoorRun run;
    run.args = c.args;
    // Standard input stays open and silent, so no end of input can release a key wait. The
    // one-second limit has to do it, well before the 30 seconds after which the test gives up.
    run.env = {{"VANTRIX_COM1", "fd:3"}, {"VANTRIX_LINE_TIMEOUT", "1"}};
    run.idle_stdin = true;  // a keyboard that never brings a key nor ends
    run.give_up = std::chrono::seconds(30);
    door::DoorResult r = door::RunDoor(dir.path(), run);

    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.screens.find(c.last_screen), std::string::npos);
  }
}

// --- a caller that stops reading ----------------------------------------------------------------

TEST(DoorRun, ACallerThatStopsReadingIsLostAndCanStillStop) {
  struct Case {
    const char* name;
    const char* line;
    // The test gives up after 40 seconds. A limit of 2 lets the silent caller be declared lost
    // within that time, while 60 lies beyond it, so in the other two cases only the bytes in stop
    // can end the run soon enough.
    const char* timeout;
    std::string stop;  // sent once the caller has stopped reading
    int status;
  };
  // The telnet case sends the bytes 255 and 244, telnet's IAC and Interrupt Process, and needs the
  // ",telnet" suffix for them to be read as a command. The plain line takes the single Ctrl-C
  // byte.
  const Case cases[] = {
      {"nothing more from the caller", "fd:3", "2", "", 27},
      {"then Ctrl-C", "fd:3", "60", "\x03", 0},
      {"then a telnet interrupt", "fd:3,telnet", "60", "\xff\xf4", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    door::WriteBbs(dir.path(), 300);
    bbswriter::WriteFile(dir / "CHAIN.TXT", door::ChainFile("JOHN DOE", 1, 1));
    // An earlier report is put in place before the snapshot, so the comparison at the end shows
    // whether a broken-off run replaced or removed it.
    bbswriter::WriteFile(dir / "VANTRIX.LST", "THE OLD REPORT\r\n");
    const minibbs::Tree before = minibbs::Snapshot(dir.path());

    door::DoorRun run;
    run.args = {"/."};
    run.env = {{"VANTRIX_COM1", c.line}, {"VANTRIX_LINE_TIMEOUT", c.timeout}};
    run.caller = door::Caller::kStopsReading;
    // The first byte of a counter message: its remaining bytes are more than the line holds.
    run.cue = "\x1b[1;35m0000\b";
    run.stop = c.stop;
    run.give_up = std::chrono::seconds(40);
    door::DoorResult r = door::RunDoor(dir.path(), run);

    EXPECT_EQ(r.status, c.status);
    std::string log = Log(dir);
    if (c.status == 27) {
      EXPECT_NE(log.find("The modem is returning 0x6030 on COM1\r\n"
                         "       Modem access is denied (no carrier)\r\n"),
                std::string::npos)
          << log;
      EXPECT_NE(log.find("!!! Shutting down: Reason #27 - Modem error.\r\n"
                         "[Log file closed (error): <time>]\r\n"),
                std::string::npos)
          << log;
    } else {
      EXPECT_EQ(log.find("!!! Shutting down"), std::string::npos) << log;
      EXPECT_NE(log.find("[Log file closed (finished): <time>]\r\n"), std::string::npos) << log;
    }
    EXPECT_EQ(r.screens.find("Press any key!"), std::string::npos) << "no key wait";
    // As on a hang-up: the old report stays, and nothing else is left behind.
    minibbs::Tree after = minibbs::Snapshot(dir.path());
    // The log is the one file that a stopped run may change, so it is dropped from both trees. Any
    // other file that was added, altered or removed makes them differ.
    after.erase("VANTRIX.LOG");
    minibbs::Tree expected = before;
    expected.erase("VANTRIX.LOG");
    EXPECT_EQ(after, expected);
  }
}

// --- a line that cannot be opened says why ------------------------------------------------------

TEST(DoorRun, ALineThatCannotBeOpenedIsNamedWithTheSystemsError) {
  struct Case {
    const char* line;
    const char* error;
  };
  // Descriptor 9 is not where the run puts the caller's socket, so it cannot be opened with or
  // without telnet. The path fails because its folder does not exist, which gives a different
  // system error.
  const Case cases[] = {
      {"fd:9", "Bad file descriptor"},
      {"fd:9,telnet", "Bad file descriptor"},
      {"/nonexistent-folder/ttyS0", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    e2e::TempDir dir;
    door::WriteBbs(dir.path(), 3);
    bbswriter::WriteFile(dir / "CHAIN.TXT", door::ChainFile("JOHN DOE", 0, 1));

    door::DoorRun run;
    run.args = {"/."};
    run.env = {{"VANTRIX_COM1", c.line}};
    door::DoorResult r = door::RunDoor(dir.path(), run);

    // A line that fails to open does not end the run: the files are still listed and the status is
    // 0, but nothing is sent to the caller.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.received, "");
    std::string log = Log(dir);
    // The line is quoted just as VANTRIX_COM1 gave it, suffix included, as in "fd:9,telnet". The
    // port is still called COM1 here, unlike the COM0 of a chain file that names no port.
    EXPECT_NE(log.find("       User executing program: JOHN DOE\r\n"
                       "ERR: Cannot open COM1 line " + std::string(c.line) + " (" + c.error + ")\r\n"
                       ">*>*>* ERR: Modem port (COM1) is not being used. *<*<*<\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\r\n 2 files processed -- 6k bytes\r\n"), std::string::npos) << log;
  }
}

}  // namespace
