// The settings editor's form and menu: whole runs of the built VTXCFG with keys on standard input
// (each command and its log line, the saved file byte for byte, /DEBUG, saving errors), and one on a
// real terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/e2e.h"
#include "tools/bbs_writer.h"

namespace {

namespace fs = std::filesystem;

// ---- Whole runs

const std::vector<std::string> kDefaultLines = {"1030", "0", "VANTRIX.INC", "VANTRIX.LST", "1", "1016", "760",
                                                "1000", "744", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"};

// The settings file with some of its lines (numbered from 1) changed.
std::string Ini(const std::map<int, std::string>& changes = {}) {
  // Works on a copy, so the shared defaults stay as they are. The numbers run from 1 to 20, and
  // any other would index outside the vector.
  std::vector<std::string> lines = kDefaultLines;
  for (const auto& [n, text] : changes) lines[static_cast<size_t>(n - 1)] = text;
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

const std::string kOpened = "\r\n[VTXconfig v1.10 log opened: <time>]\r\n";
const std::string kClosed = "[Log file closed (finished): <time>]\r\n";

// An editor's log block: the opening line, `lines`, and the closing line.
std::string Block(const std::vector<std::string>& lines, bool closed = true) {
  // With `closed` false the block has no closing line, as when logging was switched off before the
  // end.
  std::string s = kOpened;
  for (const std::string& l : lines) s += l + "\r\n";
  return closed ? s + kClosed : s;
}

std::string Act(const std::string& text) { return "\xFA\xF9> " + text; }

// The log without its time stamps and memory figures.
std::string CleanLog(const fs::path& dir) {
  // Matches a pair such as "123k (FCL) 456k (CL)". The figures differ from run to run, so they are
  // replaced before comparing.
  static const std::regex memory("[0-9]+k \\(FCL\\) [0-9]+k \\(CL\\)");
  return std::regex_replace(e2e::LogWithoutTimes(e2e::ReadFile(dir / "VANTRIX.LOG")), memory, "<n>k (FCL) <n>k (CL)");
}

// A glyph is several bytes long in UTF-8, so the string constructor that repeats a single char
// cannot be used.
std::string Repeat(const std::string& glyph, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += glyph;
  return s;
}

const std::string kMemoryLine = "DEBUG: Memory left @ end: <n>k (FCL) <n>k (CL)";
const std::string kQuitNoSave = Act("(-) Quit without saving INI information.");
const std::string kQuitSave = Act("(*) Quit and save INI information.");

// One whole run of the editor: what lies in the folder before, the keys and arguments, and the
// exact log and settings file afterwards.
struct MenuCase {
  std::string name;
  std::optional<std::string> ini;  // the settings file before the run; none: no file
  // A std::string and not a C string, because special keys contain a zero byte.
  std::string keys;
  std::vector<std::string> args;
  std::map<std::string, std::string> files;  // further files
  std::string log;
  std::optional<std::string> ini_after;  // none: no file after the run
};

// Ports are typed in hexadecimal and saved in decimal: "12f8\r" gives COM1 0x2f8, saved as 760,
// and as COM2 already has that value a Y or N must follow. The field takes three digits, so
// "2abcd\r" ends as 0xabc, 2748. An empty, zero or non-hexadecimal entry keeps the old value and
// still logs the line.
std::vector<MenuCase> MenuCases() {
  // Readable but not in the form the editor writes, to tell "left alone" from "rewritten". Saved
  // with "*", "+5" becomes 5, 3 becomes 1, 01016 becomes 1016 and the missing last line end is
  // added; after "-" the bytes must be unchanged.
  const std::string odd = "  1030 as written\r\n+5\r\nVANTRIX.INC\r\nVANTRIX.LST\r\n3\r\n01016\r\n760\r\n1000\r\n744\r\n"
                          "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0";
  // The length 8 given with the ignored keys keeps the zero byte, at which a plain literal would
  // be cut. The break in "\x1b" "d:" is needed too: d is a hexadecimal digit and would be read as
  // part of the escape. A file deleted for its wrong length is not replaced on "-", whereas a file
  // missing from the start is saved by force.
  return {
      {"EveryToggleOn", Ini(), "DEFGHIJKLMN*", {}, {},
       Block({Act("(D) Quiet Mode          : ON "), Act("(E) Verbose listings    : ON "),
              Act("(F) More information    : ON "), Act("(G) GIF Resolutions     : ON "),
              Act("(H) Strip high/low ASCII: ON "), Act("(I) File's DOS existance: ON "),
              Act("(J) File sharing        : ON "), Act("(K) WWIV color codes    : ON "),
              Act("(L) File's DOS size     : ON "), Act("(M) Make FILES.BBS      : ON "),
              Act("(N) Extended description: ON "), kQuitSave}),
       Ini({{10, "1"}, {11, "1"}, {12, "1"}, {13, "1"}, {14, "1"}, {15, "1"}, {16, "1"}, {17, "1"}, {18, "1"},
            {19, "1"}, {20, "1"}})},
      {"LowerCaseKeysToggleBackAndQuitWritesNothing", odd, "ddgg-", {}, {},
       Block({Act("(D) Quiet Mode          : ON "), Act("(D) Quiet Mode          : OFF"),
              Act("(G) GIF Resolutions     : ON "), Act("(G) GIF Resolutions     : OFF"), kQuitNoSave}),
       odd},
      {"StarRewritesAnUnchangedFile", odd, "*", {}, {}, Block({kQuitSave}),
       Ini({{2, "5"}})},
      {"LogTurnedOffWritesNoLineAndOnAgainWritesOn", Ini(), "oO*", {}, {},
       Block({Act("(O) Log file entries    : ON "), kQuitSave}), Ini()},
      {"LogTurnedOffStaysQuiet", Ini(), "O*", {}, {}, Block({}, false), Ini({{5, "0"}})},
      {"GifFromSixGivesSeven", Ini({{20, "6"}}), "G*", {}, {}, Block({Act("(G) GIF Resolutions     : ON "), kQuitSave}),
       Ini({{20, "7"}})},
      {"DefaultsRestored",
       Ini({{2, "77"}, {3, "OTHER.INC"}, {4, "OTHER.LST"}, {6, "1000"}, {10, "1"}, {16, "1"}, {20, "3"}}), "!*", {},
       {}, Block({Act("(!) Restore defaults."), kQuitSave}), Ini()},
      {"QuitWithoutAFileSavesTheDefaults", std::nullopt, "-", {}, {},
       Block({kQuitNoSave, Act("    File being force-saved.")}), Ini()},
      {"EndOfInputWithoutAFileSavesTheDefaults", std::nullopt, "", {}, {},
       Block({kQuitNoSave, Act("    File being force-saved.")}), Ini()},
      {"EndOfInputWithAFileQuitsWithoutSaving", odd, "D", {}, {},
       Block({Act("(D) Quiet Mode          : ON "), kQuitNoSave}), odd},
      {"IgnoredKeys", Ini(), std::string("Z9?+ \x00;\r", 8) + "-", {}, {}, Block({kQuitNoSave}), Ini()},
      {"DuplicatePortKept", Ini(), "12f8\rY*", {}, {}, Block({Act("(1) COM1: 0x2f8"), kQuitSave}),
       Ini({{6, "760"}})},
      {"DuplicatePortRefused", Ini(), "12F8\rn*", {}, {}, Block({Act("(1) COM1: 0x3f8"), kQuitSave}), Ini()},
      {"DuplicateOfALaterPort", Ini(), "32e8\ry*", {}, {}, Block({Act("(3) COM3: 0x2e8"), kQuitSave}),
       Ini({{8, "744"}})},
      {"PortChanged", Ini(), "3Ab\r*", {}, {}, Block({Act("(3) COM3: 0xab"), kQuitSave}), Ini({{8, "171"}})},
      {"PortTakesThreeDigits", Ini(), "2abcd\r*", {}, {}, Block({Act("(2) COM2: 0xabc"), kQuitSave}),
       Ini({{7, "2748"}})},
      {"EmptyPortInputKeepsTheValue", Ini(), "1\r*", {}, {}, Block({Act("(1) COM1: 0x3f8"), kQuitSave}), Ini()},
      {"ZeroKeepsTheValue", Ini(), "4000\r*", {}, {}, Block({Act("(4) COM4: 0x2e8"), kQuitSave}), Ini()},
      {"NonHexKeepsTheValue", Ini(), "2x1\r*", {}, {}, Block({Act("(2) COM2: 0x2f8"), kQuitSave}), Ini()},
      {"NamesEdited", Ini(), "B\x1bnew.inc\rc\x1b" "d:\\lists\\all.lst\r*", {}, {},
       Block({Act("(B) INC file: NEW.INC"), Act("(C) Output file: D:\\LISTS\\ALL.LST"), kQuitSave}),
       Ini({{3, "NEW.INC"}, {4, "D:\\LISTS\\ALL.LST"}})},
      {"TypingInFrontOfAName", Ini(), "bX\r*", {}, {}, Block({Act("(B) INC file: XVANTRIX.INC"), kQuitSave}),
       Ini({{3, "XVANTRIX.INC"}})},
      {"EmptyNamesKeepTheOldOnes", Ini(), "B\x1b\rC\x1b\r*", {}, {}, Block({kQuitSave}), Ini()},
      {"DebugSwitchOnceForAnyCase", Ini(), "*", {"/debug", "/DEBUG", "/DEBUGX"}, {},
       Block({"/DEBUG -- Turning DEBUG information ON.", kQuitSave, kMemoryLine}), Ini()},
      {"DebugMarkerFile", Ini(), "-", {}, {{"DEBUG.XXX", ""}}, Block({kQuitNoSave, kMemoryLine}), Ini()},
      {"LongerArgumentIsNotTheSwitch", Ini(), "-", {"/DEBUGX", "DEBUG"}, {}, Block({kQuitNoSave}), Ini()},
      {"DebugLinesEvenWithTheLogOff", Ini({{5, "0"}}), "-", {"/DEBUG"}, {}, kOpened + kMemoryLine + "\r\n",
       Ini({{5, "0"}})},
      {"WrongLengthFileIsDeletedAndNotRewritten", Ini() + "\r\n", "-", {}, {},
       Block({"VANTRIX.INI is of an incorrect length - recreating now.", kQuitNoSave}), std::nullopt},
      {"OutdatedFileIsDeletedThenSaved", Ini({{1, "1029"}, {10, "1"}}), "*", {}, {},
       Block({"VANTRIX.INI is out of date... resetting.", kQuitSave}), Ini()},
  };
}

TEST(EditorMenu, Commands) {
  for (const MenuCase& c : MenuCases()) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    if (c.ini) bbswriter::WriteFile(dir / "VANTRIX.INI", *c.ini);
    for (const auto& [name, bytes] : c.files) bbswriter::WriteFile(dir / name, bytes);
    e2e::RunResult r = e2e::RunEditor(dir.path(), c.keys, c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    // Equality over the whole log also shows that no line appears for ignored keys or while
    // logging is off.
    EXPECT_EQ(CleanLog(dir.path()), c.log);
    if (c.ini_after) {
      EXPECT_EQ(e2e::ReadFile(dir / "VANTRIX.INI"), *c.ini_after);
    } else {
      // Reached where the editor itself deleted the settings file and then quit without saving.
      EXPECT_FALSE(e2e::Exists(dir / "VANTRIX.INI"));
    }
    // Nothing but the settings and the log (and the fixture's own files) is left behind.
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
      (void)e;
      ++entries;
    }
    // The 1 is VANTRIX.LOG, which every case produces since each logs at least its opening line.
    EXPECT_EQ(entries, 1 + (c.ini_after ? 1u : 0u) + c.files.size());
  }
}

TEST(EditorMenu, TheFormShowsTheValues) {
  e2e::TempDir dir;
  bbswriter::WriteFile(dir / "VANTRIX.INI", Ini({{3, "A.INC"}, {4, "B.LST"}, {7, "0"}, {13, "1"}, {20, "4"}}));
  e2e::RunResult r = e2e::RunEditor(dir.path(), "-");
  auto screens = e2e::Screens(r.screens);
  ASSERT_GE(screens.size(), 1u);
  const std::vector<std::string>& form = screens[0];
  const std::string bar = "\xE2\x95\x91", side = "\xE2\x94\x82";
  EXPECT_EQ(form[1].find(bar + std::string(6, ' ') + "Vantrix Configuration Editor (VTXconfig v1.10) - Rev. Date 1030" +
                         std::string(8, ' ') + bar),
            0u)
      << form[1];
  // Five characters and 47 spaces reach the border: a field of 51 cells and one blank after it.
  EXPECT_NE(form[6].find("[B] Default Inclusion  : A.INC" + std::string(47, ' ') + side), std::string::npos)
      << form[6];
  EXPECT_NE(form[7].find("[C] Default Output File: B.LST" + std::string(47, ' ') + side), std::string::npos)
      << form[7];
  EXPECT_NE(form[11].find("    [1]: 0x3f8        [2]: 0    "), std::string::npos) << form[11];
  EXPECT_NE(form[11].find("[3]: 0x3e8        [4]: 0x2e8 "), std::string::npos) << form[11];
  EXPECT_NE(form[15].find("[D] Quiet Mode      : NO  [H] Strip High ASCII: NO   [L] DOS File Size: NO "),
            std::string::npos);
  EXPECT_NE(form[16].find("[E] Verbose Listings: YES [I] File Existance  : NO   [M] FILES.BBS    : NO "),
            std::string::npos);
  EXPECT_NE(form[18].find("[G] GIF Resolutions : YES [K] WWIV Color Codes: NO   [O] Write to Log : YES"),
            std::string::npos);
  // The prompt row is covered with blue blocks at every key wait.
  EXPECT_EQ(form[24], " " + Repeat("\xE2\x96\x88", 77) + "  ");
}

TEST(EditorMenu, PortEditingScreens) {
  e2e::TempDir dir;
  bbswriter::WriteFile(dir / "VANTRIX.INI", Ini());
  // Each key answers one wait: "1" the form, then "2", "f", "8" and Enter the field (screens 1 to
  // 4), "N" the warning on screen 5, and "-" the form on screen 6.
  e2e::RunResult r = e2e::RunEditor(dir.path(), "12f8\rN-");
  auto screens = e2e::Screens(r.screens);
  // The form, then the field (one wait per key), the warning, and the form again.
  ASSERT_GE(screens.size(), 7u);
  const std::vector<std::string>& field = screens[1];
  EXPECT_NE(field[12].find("DO NOT CHANGE THIS VALUE UNLESS YOU ARE CERTAIN YOU NEED TO!"), std::string::npos);
  EXPECT_NE(field[24].find("New value for COM1 base address?"), std::string::npos) << field[24];
  EXPECT_NE(field[24].find("INS ON "), std::string::npos) << field[24];
  // The port field opens empty with three cells, unlike the name fields, which start with the
  // current text.
  EXPECT_NE(field[11].find("[1]: 0x\xE2\x96\x92\xE2\x96\x92\xE2\x96\x92  "), std::string::npos) << field[11];
  const std::vector<std::string>& warning = screens[5];
  EXPECT_NE(warning[24].find("WARNING! YOU MADE COM1 EQUAL TO COM2, IS THIS OK?"), std::string::npos)
      << warning[24];
  // The new value is already drawn while the question is asked; it is the N that brings 0x3f8
  // back.
  EXPECT_NE(warning[11].find("[1]: 0x2f8"), std::string::npos) << warning[11];
  const std::vector<std::string>& again = screens[6];
  EXPECT_NE(again[11].find("[1]: 0x3f8"), std::string::npos) << again[11];
  // The caution covers part of the box's line while the field is open, and the line must be drawn
  // again afterwards.
  EXPECT_EQ(again[12].find("DO NOT CHANGE"), std::string::npos);
  EXPECT_NE(again[12].find(Repeat("\xE2\x95\x90", 60)), std::string::npos) << again[12];
}

// Values are drawn over their fields' whole width and nothing past them; a name longer than its field
// is cut at the field's end on the form and scrolls in the field editor, and is kept whole.
TEST(EditorMenu, ValuesFillTheirFieldsAndStayInTheBox) {
  std::string name = "D:\\";
  while (name.size() < 70) name += "ABCDEFGHIJ";
  // The loop stops at 73 characters, 3 for the drive and seven groups of ten; cutting to 70 gives
  // the offsets below round numbers to start from.
  name.resize(70);
  std::string output = "E:\\" + std::string(74, 'O');  // 78 characters
  const std::string side = "\xE2\x94\x82", block = "\xE2\x96\x88";
  struct Case {
    std::string name;
    std::map<int, std::string> ini;
    std::string keys;
    size_t screen;  // the screen of the key wait to look at
    size_t row;     // 0-based
    // Only the end of the row is compared, from the value through the border to the block at the
    // edge, as that is where an overlong value would spill over.
    std::string row_ends;
    std::map<int, std::string> ini_after;  // the saved file's changed lines
  };
  // The field shows 51 characters. At its end the 70-character name shows from offset 19, and
  // after a Backspace leaves 69 it shows from offset 18. The zero byte followed by O is the End
  // key, and it is added as a std::string because a literal would stop at it. For the long name,
  // screen 1 is the opened field, 2 follows End, 3 the Backspace and 4 is the form again.
  const Case cases[] = {
      // 0xffff, then FFF typed: the sixth cell is cleared.
      {"PortFromSixCellsToFive", {{6, "65535"}}, "1FFF\r*", 5, 11, "[1]: 0xfff        [2]: 0x2f8        [3]: 0x3e8        [4]: 0x2e8" + std::string(9, ' ') + side + block,
       {{6, "4095"}}},
      {"LongNamesCutAtTheField", {{3, name}, {4, output}}, "-", 0, 6, name.substr(0, 51) + " " + side + block, {}},
      {"LongOutputNameCutAtTheField", {{3, name}, {4, output}}, "-", 0, 7, output.substr(0, 51) + " " + side + block, {}},
      // End shows the name's last 51 characters with the cursor after them, a Backspace the new end.
      {"LongNameAtItsEnd", {{3, name}}, "B" + std::string(1, '\0') + "O\b\r*", 2, 6, name.substr(19) + " " + side + block,
       {{3, name.substr(0, 69)}}},
      {"LongNameAfterABackspace", {{3, name}}, "B" + std::string(1, '\0') + "O\b\r*", 3, 6,
       name.substr(18, 51) + " " + side + block, {{3, name.substr(0, 69)}}},
      {"LongNameOnTheFormAgain", {{3, name}}, "B" + std::string(1, '\0') + "O\b\r*", 4, 6,
       name.substr(0, 51) + " " + side + block, {{3, name.substr(0, 69)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    bbswriter::WriteFile(dir / "VANTRIX.INI", Ini(c.ini));
    e2e::RunResult r = e2e::RunEditor(dir.path(), c.keys);
    EXPECT_EQ(r.status, 0);
    auto screens = e2e::Screens(r.screens);
    // The screen to look at must exist before it is indexed.
    ASSERT_GT(screens.size(), c.screen);
    const std::string& row = screens[c.screen][c.row];
    EXPECT_TRUE(row.ends_with(c.row_ends)) << row;
    // The expected file starts from what was loaded, so names cut on the form must still be saved
    // in full; only the lines in ini_after differ.
    std::map<int, std::string> after = c.ini;
    for (const auto& [n, text] : c.ini_after) after[n] = text;
    EXPECT_EQ(e2e::ReadFile(dir / "VANTRIX.INI"), Ini(after));
  }
}

TEST(EditorMenu, DefaultsComeBackOnTheNextRedraw) {
  e2e::TempDir dir;
  bbswriter::WriteFile(dir / "VANTRIX.INI", Ini({{3, "OTHER.INC"}, {5, "0"}, {10, "1"}}));
  // The restored values are looked for on the second key wait, since the first screen was drawn
  // before "!" was read.
  e2e::RunResult r = e2e::RunEditor(dir.path(), "!-");
  auto screens = e2e::Screens(r.screens);
  ASSERT_GE(screens.size(), 2u);
  EXPECT_NE(screens[0][6].find(": OTHER.INC "), std::string::npos);
  EXPECT_NE(screens[0][15].find("Quiet Mode      : YES"), std::string::npos);
  EXPECT_NE(screens[1][6].find(": VANTRIX.INC "), std::string::npos);
  EXPECT_NE(screens[1][15].find("Quiet Mode      : NO "), std::string::npos);
  EXPECT_NE(screens[1][18].find("Write to Log : YES"), std::string::npos);
  // "-" after "!" keeps the file as it was.
  EXPECT_EQ(e2e::ReadFile(dir / "VANTRIX.INI"), Ini({{3, "OTHER.INC"}, {5, "0"}, {10, "1"}}));
}

TEST(EditorMenu, SettingsThatCannotBeWrittenEndWithReason33) {
  // A folder in the settings file's place can be neither read nor replaced.
  e2e::TempDir dir;
  // Writing a file below VANTRIX.INI makes that name a folder, and KEEP shows later that it
  // survived.
  bbswriter::WriteFile(dir / "VANTRIX.INI" / "KEEP", "x");
  // The toggle is logged as usual although the file could not be read; only the save on "*" fails.
  e2e::RunResult r = e2e::RunEditor(dir.path(), "D*");
  EXPECT_EQ(r.status, 33);
  EXPECT_EQ(CleanLog(dir.path()),
            kOpened + "VANTRIX.INI found -- but it is corrupted, recreating now!\r\n" +
                Act("(D) Quiet Mode          : ON ") + "\r\n" + kQuitSave + "\r\n" +
                "Cannot create VANTRIX.INI -- Unknown cause!\r\n"
                "!!! Shutting down: Reason #33 - Could not create VANTRIX.INI\r\n"
                "[Log file closed (error): <time>]\r\n");
  EXPECT_EQ(e2e::ReadFile(dir / "VANTRIX.INI" / "KEEP"), "x");
  auto screens = e2e::Screens(r.screens);
  ASSERT_GE(screens.size(), 2u);
  // The last screen is the farewell, so the error message waiting for a key is the one before it.
  const std::vector<std::string>& error = screens[screens.size() - 2];
  EXPECT_NE(error[16].find("An error has occurred with VTXconfig v1.10!"), std::string::npos) << error[16];
  EXPECT_NE(error[18].find("The error is: Could not create VANTRIX.INI"), std::string::npos) << error[18];
  EXPECT_NE(error[20].find("Press any key!"), std::string::npos);
  EXPECT_NE(screens.back()[9].find("THANKS FOR USING VTXconfig v1.10!"), std::string::npos);
}

TEST(EditorMenu, AWriteErrorLeavesTheOldFileIntact) {
  // No file may grow: the new settings cannot be written, and the old file must survive.
  e2e::TempDir dir;
  // Differs from the defaults, so a file rebuilt from them could not pass for the old one.
  const std::string old = Ini({{2, "12345"}, {16, "1"}});
  bbswriter::WriteFile(dir / "VANTRIX.INI", old);
  e2e::RunOptions o;
  o.binary = "/bin/sh";
  // The limit of 0 makes writes that would grow a file fail. Ignoring XFSZ, which stays ignored
  // across exec, turns that into a write error the editor can handle instead of a signal that
  // kills it. The argument after the script becomes $0, the program to run.
  o.args = {"-c", "trap '' XFSZ; ulimit -f 0; exec \"$0\"", VTXCFG_BIN};
  o.input = "DE*";
  e2e::RunResult r = e2e::Run(dir.path(), o);
  // The log is not compared here, because the same limit keeps it from growing as well.
  EXPECT_EQ(r.status, 33);
  EXPECT_EQ(e2e::ReadFile(dir / "VANTRIX.INI"), old);
  // A partly written temporary file left in the folder would show up here.
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_TRUE(e.path().filename() == "VANTRIX.INI" || e.path().filename() == "VANTRIX.LOG") << e.path();
}

// ---- On a real terminal

using e2e::Shell;
using e2e::ShellQuote;

// VTXCFG in a detached tmux session on a private server; its exit status goes to a file.
class TmuxEditor {
 public:
  explicit TmuxEditor(const fs::path& dir) {
    // The terminal type is fixed, so the screen does not depend on where the tests are run.
    std::string program = "env TERM=xterm-256color VANTRIX_NODELAY=1 TZ=UTC " + ShellQuote(VTXCFG_BIN);
    // The exit status is written to rc.tmp and then renamed, so that whoever sees rc finds it
    // complete. The sleep keeps the session alive for a while after the editor has ended.
    std::string command = "cd " + ShellQuote(dir.string()) + " && " + program + "; echo $? >" +
                          ShellQuote((ctl_ / "rc.tmp").string()) + " && mv " + ShellQuote((ctl_ / "rc.tmp").string()) +
                          " " + ShellQuote((ctl_ / "rc").string()) + "; sleep 60";
    // 80 by 25 is the size the row and column checks count on. A session that did not start is
    // only noted here, because a constructor cannot use ASSERT; the test checks started().
    started_ = Tmux("new-session -d -x 80 -y 25 -s vtx " + ShellQuote(command)) == 0;
  }
  // Runs before ctl_ is destroyed, so the socket needed to reach the server is still there.
  ~TmuxEditor() { Tmux("kill-server"); }
  // A copy would stop the same server a second time, possibly while the other object is still
  // using it.
  TmuxEditor(const TmuxEditor&) = delete;
  TmuxEditor& operator=(const TmuxEditor&) = delete;

  bool started() const { return started_; }
  // The text passes through a shell, so callers quote whatever the shell would expand.
  void Keys(const std::string& keys) { EXPECT_EQ(Tmux("send-keys -t vtx " + keys), 0) << keys; }
  std::vector<std::string> Pane() {
    std::string out = (ctl_ / "pane").string();
    // The screen goes through a file, as Shell hands back only a status. The file is outside the
    // board's folder.
    Shell(TmuxCommand("capture-pane -p -t vtx") + " >" + ShellQuote(out) + " 2>/dev/null");
    std::vector<std::string> rows;
    std::string text = e2e::ReadFile(out);
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\n', start);
      // Keeps a last row that has no line end.
      if (end == std::string::npos) end = text.size();
      rows.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return rows;
  }
  // Polls until the pane shows what `ready` wants, or 20 seconds have gone by.
  bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& ready, std::vector<std::string>* last) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      *last = Pane();
      // `last` already holds this pane, and on a timeout the latest one, so the caller can print
      // what was there.
      if (ready(*last)) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  bool WaitForEnd() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The rename in the constructor's command makes this file appear only once the status is in
    // it.
    while (!e2e::Exists(ctl_ / "rc")) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  // Call it only after WaitForEnd has returned true: atoi turns empty text into 0, which would
  // look like success.
  int Status() const { return std::atoi(e2e::ReadFile(ctl_ / "rc").c_str()); }

 private:
  std::string TmuxCommand(const std::string& args) const {
    // A private socket and no configuration file keep a user's own tmux out of the test. TMUX is
    // unset so that it also works when started inside a session, and SHELL makes sh run the
    // command line.
    return "env -u TMUX SHELL=/bin/sh tmux -u -f /dev/null -S " + ShellQuote((ctl_ / "tmux").string()) + " " + args;
  }
  int Tmux(const std::string& args) const { return Shell(TmuxCommand(args) + " >/dev/null 2>&1"); }
  // Separate from the board's folder, so the socket and status files do not mix with the files
  // under test.
  e2e::TempDir ctl_;
  bool started_ = false;
};

std::string Dump(const std::vector<std::string>& rows) {
  std::string s;
  for (const std::string& r : rows) s += r + "\n";
  return s;
}

bool RowHas(const std::vector<std::string>& rows, size_t row, const std::string& text) {
  // A row that is not there counts as not matching, since a pane read early may have fewer rows.
  return row < rows.size() && rows[row].find(text) != std::string::npos;
}

TEST(EditorTerminal, EditsAValueOnTheFormAndSavesIt) {
  // A missing tmux fails the test instead of skipping it.
  ASSERT_EQ(Shell("tmux -V >/dev/null 2>&1"), 0) << "tmux is not installed: tools/install-deps.sh installs it";
  e2e::TempDir dir;
  bbswriter::WriteFile(dir / "VANTRIX.INI", Ini());
  TmuxEditor t(dir.path());
  ASSERT_TRUE(t.started());
  std::vector<std::string> pane;
  // No key may be sent before the form is up.
  ASSERT_TRUE(t.WaitFor([](const auto& p) { return RowHas(p, 7, "[C] Default Output File: VANTRIX.LST"); }, &pane))
      << Dump(pane);

  // The output file's name edited with terminal keys, then a toggle.
  t.Keys("c End BSpace BSpace BSpace");
  // -l sends the text as plain characters, so tmux does not look it up as a key name.
  t.Keys("-l txt");
  t.Keys("Enter d");
  // The toggle is the last key sent, so once it shows, the name before it has been handled too.
  ASSERT_TRUE(t.WaitFor([](const auto& p) { return RowHas(p, 15, "[D] Quiet Mode      : YES"); }, &pane))
      << Dump(pane);
  // 11 characters and 41 spaces cover the 51-cell field and the blank after it, so nothing of the
  // field editor remains.
  EXPECT_TRUE(RowHas(pane, 7, "[C] Default Output File: VANTRIX.TXT" + std::string(41, ' '))) << Dump(pane);
  EXPECT_TRUE(RowHas(pane, 1, "Vantrix Configuration Editor (VTXconfig v1.10) - Rev. Date 1030")) << Dump(pane);
  EXPECT_TRUE(RowHas(pane, 22, "[*] Quit & Save")) << Dump(pane);
  EXPECT_FALSE(RowHas(pane, 24, "INS ")) << Dump(pane);

  // The inner quotes keep the shell from expanding the star into file names.
  t.Keys("'*'");
  ASSERT_TRUE(t.WaitForEnd());
  EXPECT_EQ(t.Status(), 0);
  // Exactly two lines differ from the defaults: the output file and Quiet Mode.
  EXPECT_EQ(e2e::ReadFile(dir / "VANTRIX.INI"), Ini({{4, "VANTRIX.TXT"}, {10, "1"}}));
  EXPECT_EQ(CleanLog(dir.path()), Block({Act("(C) Output file: VANTRIX.TXT"), Act("(D) Quiet Mode          : ON "),
                                         kQuitSave}));
}

}  // namespace
