// The editor's field editor on scripted keys, its insert indicator, hexadecimal input, and its file test
// and child programs with their debug lines.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/existence.h"
#include "editor/editor.h"
#include "editor/field_editor.h"
#include "platform/console.h"
#include "tests/support/e2e.h"
#include "tools/bbs_writer.h"

namespace {

// Keys for the console, in DOS form; -1 once they run out. Notes the cursor column at every read.
class KeyScript : public platform::KeySource {
 public:
  explicit KeyScript(std::vector<int> keys) : keys_(keys.begin(), keys.end()) {}
  bool KeyWaiting() override { return !keys_.empty(); }
  // The column is noted before the empty check, so the read that gets -1 is in columns too. An
  // extended key leaves two entries, one for its 0 and one for its scan code.
  int ReadKey() override {
    columns.push_back(platform::TheConsole().cursor_x());
    if (keys_.empty()) return -1;
    int k = keys_.front();
    keys_.pop_front();
    return k;
  }
  std::vector<int> columns;
  // Keys not read yet. A test that expects 0 here proves that the editor took the whole script and
  // did not stop early.
  size_t left() const { return keys_.size(); }

 private:
  std::deque<int> keys_;
};

// Extended keys as the keyboard gives them: 0, then the scan code.
const std::vector<int> kHome = {0, 71}, kEnd = {0, 79}, kLeft = {0, 75}, kRight = {0, 77}, kIns = {0, 82},
                       kDel = {0, 83}, kF1 = {0, 59};
constexpr int kBs = 8, kEnter = 13, kEsc = 27;

// Keys from pieces: typed text and extended keys.
struct Keys {
  // A builder: each call appends to keys and returns the object, so a script reads in typing
  // order. Type("A").Press(kLeft).Press(kEnter) gives 65, 0, 75, 13.
  std::vector<int> keys;
  Keys& Type(const std::string& text) {
    // The cast keeps bytes above 7Fh positive. With a signed char, FFh would become -1, which
    // means the end of input.
    for (char c : text) keys.push_back(static_cast<unsigned char>(c));
    return *this;
  }
  // For extended keys. The whole pair is repeated, so times = 2 on kLeft gives 0, 75, 0, 75. Plain
  // key codes take the int overload below.
  Keys& Press(const std::vector<int>& key, int times = 1) {
    for (int i = 0; i < times; ++i) keys.insert(keys.end(), key.begin(), key.end());
    return *this;
  }
  Keys& Press(int key, int times = 1) {
    for (int i = 0; i < times; ++i) keys.push_back(key);
    return *this;
  }
};

// 1-based, as GotoXY takes them. The screen's cells count from 0, so the checks use kX - 1 and kY
// - 1.
constexpr int kX = 10, kY = 5;  // where the field starts
// Differs from the 07h the screen is cleared with, so the attribute checks can tell a cell the
// field drew from an untouched one.
constexpr uint8_t kFieldColour = 0x5F;

class EditorInput : public testing::Test {
 protected:
  // All tests share the one console, so colour, text and cursor are set back before each of them.
  void SetUp() override {
    con_.SetAttr(0x07);
    con_.ClrScr();
    con_.HideCursor();
  }
  // Takes the script off the shared console, so that no later test reads its leftover keys.
  void TearDown() override { con_.SetKeySource(nullptr); }

  KeyScript* Install(std::vector<int> keys) {
    auto source = std::make_unique<KeyScript>(std::move(keys));
    // The pointer is taken before the move, because source is empty afterwards. The console then
    // owns the script, and the pointer serves only while that script stays installed.
    KeyScript* raw = source.get();
    con_.SetKeySource(std::move(source));
    return raw;
  }
  // Puts the field at kX, kY and edits until the script ends it. It returns the text and stores
  // Input's return value in length; script_ stays set, so the caller can look at the columns and
  // the unread keys.
  std::string Run(const std::string& initial, uint8_t width, uint8_t low, std::vector<int> keys, int* length) {
    script_ = Install(std::move(keys));
    con_.GotoXY(kX, kY);
    // A start value that no case expects, so an Input that never writes its result is noticed.
    std::string result = "unset";
    *length = Input(&result, initial, width, low, kFieldColour);
    return result;
  }
  // The field's cells, from its first column.
  std::string Cells(size_t count) const { return con_.screen().RowBytes(kY - 1).substr(kX - 1, count); }

  platform::Console& con_ = platform::TheConsole();
  // Not owned: it points at the script installed last, and each Run replaces it.
  KeyScript* script_ = nullptr;
};

struct InputCase {
  std::string name;
  std::string initial;
  uint8_t width;
  // 0 in the cases whose letters come back in upper case; the ports case passes 1 and gets "2f8"
  // back unchanged.
  uint8_t low;
  std::vector<int> keys;
  std::string result;
  std::string cells;  // the field's cells afterwards (0xB1 is an empty cell)
};

std::vector<InputCase> InputCases() {
  // Six characters longer than the 45-cell field it is used with. Seven backspaces bring it to 44,
  // which leaves room for exactly one more character.
  const std::string long_name(51, 'N');
  // In RightStopsAtTheWidth, five Rights in a field of 3 stop at position 3, Left goes back to 2,
  // and the z overwrites the C: "ABZDEF", of which the cells show "ABZ". In the last case the
  // field starts at column 10, so only 71 of its 80 cells fit on the row.
  return {
      {"InsertStopsAtTheWidth", "", 3, 0, Keys().Type("ABCD").Press(kEnter).keys, "ABC", "ABC"},
      {"OverwriteReplacesTheLastCell", "", 3, 0,
       Keys().Type("ABC").Press(kIns).Press(kLeft).Type("D").Press(kEnter).keys, "ABD", "ABD"},
      {"OverwriteStopsAtTheWidth", "", 3, 0, Keys().Press(kIns).Type("ABCD").Press(kEnter).keys, "ABC", "ABC"},
      {"InsertGoesInFrontOfTheInitialText", "XY", 5, 0, Keys().Type("AB").Press(kEnter).keys, "ABXY",
       "ABXY\xB1"},
      {"OverwriteOnTheInitialText", "XYZ", 5, 0, Keys().Press(kIns).Type("AB").Press(kEnter).keys, "ABZ",
       "ABZ\xB1\xB1"},
      {"EscThenEnterGivesAnEmptyText", "VANTRIX.INC", 12, 0, Keys().Press(kEsc).Press(kEnter).keys, "",
       std::string(12, '\xB1')},
      {"EscDoesNotLeaveTheField", "OLD", 5, 0, Keys().Press(kEsc).Type("NEW").Press(kEnter).keys, "NEW",
       "NEW\xB1\xB1"},
      {"BackspaceOnTheFirstCharacterDoesNothing", "ABC", 3, 0, Keys().Press(kBs).Press(kEnter).keys, "ABC",
       "ABC"},
      {"BackspaceAtTheEnd", "ABC", 3, 0, Keys().Press(kEnd).Press(kBs).Press(kEnter).keys, "AB", "AB\xB1"},
      {"BackspaceInside", "ABC", 4, 0, Keys().Press(kRight, 2).Press(kBs).Press(kEnter).keys, "AC",
       "AC\xB1\xB1"},
      {"BackspaceInsideThenTyping", "ABCD", 4, 0, Keys().Press(kRight, 2).Press(kBs).Type("x").Press(kEnter).keys,
       "AXCD", "AXCD"},
      {"DeleteAfterTheLastDoesNothing", "ABC", 3, 0, Keys().Press(kEnd).Press(kDel).Press(kEnter).keys, "ABC",
       "ABC"},
      {"DeleteOnTheFirst", "ABC", 3, 0, Keys().Press(kDel).Press(kEnter).keys, "BC", "BC\xB1"},
      {"DeleteInside", "ABCD", 5, 0, Keys().Press(kRight, 2).Press(kDel).Press(kEnter).keys, "ABD",
       "ABD\xB1\xB1"},
      {"HomeThenInsert", "", 5, 0, Keys().Type("ABC").Press(kHome).Type("X").Press(kEnter).keys, "XABC",
       "XABC\xB1"},
      {"EndThenType", "AB", 4, 0, Keys().Press(kEnd).Type("C").Press(kEnter).keys, "ABC", "ABC\xB1"},
      {"RightStopsAtTheEndOfTheText", "AB", 4, 0, Keys().Press(kRight, 3).Type("C").Press(kEnter).keys, "ABC",
       "ABC\xB1"},
      {"RightStopsAtTheWidth", "ABCDEF", 3, 0,
       Keys().Press(kIns).Press(kRight, 5).Press(kLeft).Type("z").Press(kEnter).keys, "ABZDEF", "ABZ"},
      {"LeftStopsAtTheStart", "B", 3, 0, Keys().Press(kLeft).Type("a").Press(kEnter).keys, "AB", "AB\xB1"},
      // A text longer than the field comes back whole, but only the field's cells show it.
      {"LongerInitialTextComesBackWhole", long_name, 45, 0, Keys().Press(kEnter).keys, long_name,
       std::string(45, 'N')},
      {"LongerInitialTextTakesNothingInInsertMode", long_name, 45, 0, Keys().Type("X").Press(kEnter).keys,
       long_name, std::string(45, 'N')},
      {"LongerInitialTextAfterBackspaces", long_name, 45, 0,
       Keys().Press(kEnd).Press(kBs, 7).Type("X").Press(kEnter).keys, std::string(44, 'N') + "X",
       std::string(44, 'N') + "X"},
      {"NamesAreUpperCased", "", 10, 0, Keys().Type("new.inc").Press(kEnter).keys, "NEW.INC",
       "NEW.INC\xB1\xB1\xB1"},
      {"PortsStayAsTyped", "", 3, 1, Keys().Type("2f8").Press(kEnter).keys, "2f8", "2f8"},
      {"TabIsStored", "", 3, 0, Keys().Type("\tA").Press(kEnter).keys, "\tA", "\tA\xB1"},
      {"OtherExtendedKeysAreIgnored", "", 3, 0, Keys().Type("A").Press(kF1).Type("B").Press(kEnter).keys, "AB",
       "AB\xB1"},
      {"EndOfInputFinishesAsEnter", "", 3, 0, Keys().Type("AB").keys, "AB", "AB\xB1"},
      {"EndOfInputInsideAnExtendedKey", "", 3, 0, Keys().Type("A").Press(0).keys, "A", "A\xB1\xB1"},
      {"AWidthAbove80IsTakenAs80", "", 200, 0, Keys().Press(kEnter).keys, "", std::string(71, '\xB1')},
  };
}

TEST_F(EditorInput, ScriptedKeys) {
  for (const InputCase& c : InputCases()) {
    // All cases run in one test, so the name in the trace is what tells which of them failed.
    SCOPED_TRACE(c.name);
    int length = -1;
    // SetUp runs once for the whole table. Without this, cells drawn by the case before could pass
    // for this one's.
    con_.ClrScr();
    std::string result = Run(c.initial, c.width, c.low, c.keys, &length);
    EXPECT_EQ(result, c.result);
    // The length is that of the whole text, not of the visible part: 51 for the long name in its
    // field of 45.
    EXPECT_EQ(length, static_cast<int>(c.result.size()));
    EXPECT_EQ(Cells(c.cells.size()), c.cells);
    // Empty cells must have the field's colour as well. The bound of 80 keeps the column on the
    // screen for any length of cells.
    for (size_t i = 0; i < c.cells.size() && kX - 1 + i < 80; ++i)
      EXPECT_EQ(con_.screen().At(kX - 1 + static_cast<int>(i), kY - 1).attr, kFieldColour) << i;
    // No key may be left over: a case whose Input returned too early could still have the right
    // text.
    EXPECT_EQ(script_->left(), 0u);
    EXPECT_FALSE(con_.cursor_visible());
  }
}

// A text longer than its field scrolls within it: nothing is drawn past the field, and the cursor
// stays on the field or just after its last cell.
TEST_F(EditorInput, LongTextsScrollWithinTheField) {
  // Each digit is its own index modulo 10, so the cells show how far the field has scrolled.
  const std::string digits = "0123456789012345678901234567890123456789012345678901234567890123456789";
  const std::string text = digits.substr(0, 60);
  struct Case {
    std::string name;
    std::vector<int> keys;
    std::string result;
    std::string cells;  // the field's 20 cells afterwards
    int cursor;         // the cursor's column at the last key, from the field's first
  };
  // The field shows 20 of 60 characters. After End it starts at 40 with the cursor just past it,
  // at 20. 25 Lefts lead to position 35, so the field scrolls back to 35 and the cursor stands at
  // 0. A delete at position 55 leaves 59 characters: the field then starts at 39, and the cursor
  // is at 55 - 39 = 16.
  const Case cases[] = {
      {"End", Keys().Press(kEnd).Press(kEnter).keys, text, text.substr(40), 20},
      {"EndThenBackspaces", Keys().Press(kEnd).Press(kBs, 3).Press(kEnter).keys, text.substr(0, 57),
       text.substr(37, 20), 20},
      {"EndThenHome", Keys().Press(kEnd).Press(kHome).Press(kEnter).keys, text, text.substr(0, 20), 0},
      {"EndThenLeftPastTheField", Keys().Press(kEnd).Press(kLeft, 25).Press(kEnter).keys, text,
       text.substr(35, 20), 0},
      {"EndThenDeleteInside", Keys().Press(kEnd).Press(kLeft, 5).Press(kDel).Press(kEnter).keys,
       text.substr(0, 55) + text.substr(56), (text.substr(0, 55) + text.substr(56)).substr(39), 16},
      {"EscEmptiesTheWholeField", Keys().Press(kEnd).Press(kEsc).Press(kEnter).keys, "",
       std::string(20, '\xB1'), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The colour is set again for every case, since the check past the field expects exactly 07h
    // there.
    con_.SetAttr(0x07);
    con_.ClrScr();
    int length = 0;
    EXPECT_EQ(Run(text, 20, 0, c.keys, &length), c.result);
    EXPECT_EQ(Cells(20), c.cells);
    // Nothing past the field.
    EXPECT_EQ(con_.screen().RowBytes(kY - 1).substr(kX - 1 + 20), std::string(80 - (kX - 1 + 20), ' '));
    // The text check alone would miss blanks drawn in the field's colour, so the attributes are
    // compared too.
    for (int col = kX - 1 + 20; col < 80; ++col) EXPECT_EQ(con_.screen().At(col, kY - 1).attr, 0x07) << col;
    // back() on an empty vector is undefined, so the case must end here if no key was read.
    ASSERT_FALSE(script_->columns.empty());
    // The last read is that of Enter, so this is where the cursor stood after all the editing
    // keys.
    EXPECT_EQ(script_->columns.back(), kX + c.cursor);
  }
}

// At the screen's right edge the cursor stays on the screen: the field scrolls before column 80.
TEST_F(EditorInput, TheCursorStaysOnTheScreen) {
  script_ = Install(Keys().Type("ABCDEFGHIJKLMNO").Press(kEnter).keys);
  // Run always starts at kX, so this test calls Input itself. From column 71 only 10 of the 20
  // cells are on the screen.
  con_.GotoXY(71, kY);
  std::string result;
  EXPECT_EQ(Input(&result, "", 20, 0, kFieldColour), 15);
  EXPECT_EQ(result, "ABCDEFGHIJKLMNO");
  for (int column : script_->columns) EXPECT_LE(column, 80);
  // The cursor must get as far as column 80, not just stay below it. With 15 characters typed, the
  // field has scrolled by 6, so its first cell shows the G.
  EXPECT_EQ(script_->columns.back(), 80);
  // Ten columns are left: nine characters, and the empty cell the cursor stands on.
  EXPECT_EQ(con_.screen().RowBytes(kY - 1).substr(70), "GHIJKLMNO\xB1");
}

TEST_F(EditorInput, AtMost80CharactersAreTaken) {
  int length = 0;
  // The width of 200 counts as 80, so the last 10 of the 90 characters are dropped. The limit
  // holds for the text even though only 71 cells are visible.
  Run("", 200, 0, Keys().Type(std::string(90, 'Q')).Press(kEnter).keys, &length);
  EXPECT_EQ(length, 80);
}

TEST_F(EditorInput, DrawsOnlyTheField) {
  int length = 0;
  Run("AB", 4, 0, Keys().Press(kEnter).keys, &length);
  // The four cells are columns 9 to 12 counted from 0, so kX - 2 = 8 and kX + 3 = 13 are the
  // neighbours on either side.
  EXPECT_EQ(con_.screen().At(kX - 2, kY - 1).ch, ' ');
  EXPECT_EQ(con_.screen().At(kX - 2, kY - 1).attr, 0x07);
  EXPECT_EQ(con_.screen().At(kX + 3, kY - 1).ch, ' ');
  EXPECT_EQ(con_.screen().RowBytes(kY - 2), std::string(80, ' '));
  EXPECT_EQ(con_.screen().RowBytes(kY), std::string(80, ' '));
}

TEST_F(EditorInput, TheCursorFollowsThePosition) {
  int length = 0;
  Run("ABCD", 6, 0,
      Keys().Press(kEnd).Press(kLeft).Press(kHome).Press(kRight, 2).Type("x").Press(kBs).Press(kEnter).keys,
      &length);
  // Each extended key is read twice at the same place.
  const std::vector<int> expected = {kX,     kX,     kX + 4, kX + 4, kX + 3, kX + 3, kX,
                                     kX,     kX + 1, kX + 1, kX + 2, kX + 3, kX + 2};
  // Each entry is the place before its key takes effect: End is read at kX, and the Left after it
  // at kX + 4. The x is read at kX + 2, the backspace at kX + 3 and Enter at kX + 2 again.
  EXPECT_EQ(script_->columns, expected);
}

TEST_F(EditorInput, TheInsertIndicator) {
  struct Case {
    std::vector<int> keys;
    std::string text;
    uint8_t mode_attr;
  };
  // The order matters: the second case ends with insert off, and the third still gets "INS ON "
  // after two presses. So every call of Input starts in insert mode.
  const Case cases[] = {
      {Keys().Press(kEnter).keys, "INS ON ", 0x12},
      {Keys().Press(kIns).Press(kEnter).keys, "INS OFF", 0x1C},
      {Keys().Press(kIns, 2).Press(kEnter).keys, "INS ON ", 0x12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    con_.ClrScr();
    int length = 0;
    Run("", 3, 0, c.keys, &length);
    EXPECT_EQ(con_.screen().RowBytes(24).substr(71, 7), c.text);
    // The first four cells, "INS ", keep one colour; the three after them change with the mode.
    // "ON " is padded with a blank to cover the last F of "OFF".
    for (int col = 71; col < 75; ++col) EXPECT_EQ(con_.screen().At(col, 24).attr, 0x13) << col;
    for (int col = 75; col < 78; ++col) EXPECT_EQ(con_.screen().At(col, 24).attr, c.mode_attr) << col;
    // The indicator takes exactly seven cells, and the cells on both sides must stay blank.
    EXPECT_EQ(con_.screen().At(70, 24).ch, ' ');
    EXPECT_EQ(con_.screen().At(78, 24).ch, ' ');
  }
}

TEST_F(EditorInput, TheCursorIsShownWhileEditing) {
  // The cursor is visible only while Input runs, so it has to be looked at from inside a key read.
  // The -1 then ends the field as Enter would.
  struct Seen : platform::KeySource {
    bool KeyWaiting() override { return false; }
    int ReadKey() override {
      visible = platform::TheConsole().cursor_visible();
      return -1;
    }
    bool visible = false;
  };
  auto source = std::make_unique<Seen>();
  Seen* seen = source.get();
  con_.SetKeySource(std::move(source));
  con_.GotoXY(kX, kY);
  std::string s;
  Input(&s, "", 3, 0, kFieldColour);
  EXPECT_TRUE(seen->visible);
  EXPECT_FALSE(con_.cursor_visible());
}

TEST(EditorHexToLong, Table) {
  struct Case {
    std::string text;
    int32_t value;
  };
  // One character that is no hex digit makes the whole value 0, and so does a blank at either end.
  // "2f8" is 2 * 256 + 15 * 16 + 8 = 760. A result of 0 therefore does not tell "0" from a bad
  // text.
  const Case cases[] = {
      {"3F8", 1016}, {"3f8", 1016},  {"FFF", 4095},       {"G", 0},          {"3X8", 0},
      {"2F ", 0},    {"", 0},        {"2f8", 760},        {"0", 0},          {"a", 10},
      {"10", 16},    {" 2F", 0},     {"ABCDEF", 11259375}, {"7FFFFFFF", 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(HexToLong(c.text), c.value) << '"' << c.text << '"';
}

// ---- File test and errors, in the editor's log: their lines are debug lines.

class EditorMsc : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ed_.log.Open((dir_ / "VANTRIX.LOG").string())); }
  // Closes the log before reading it, so that all lines are in the file. Call it last: nothing can
  // be logged afterwards.
  std::string Logged() {
    EXPECT_TRUE(ed_.log.ok());
    ed_.log.Close();
    return e2e::ReadFile(dir_ / "VANTRIX.LOG");
  }
  // Members are destroyed in reverse order, so the editor goes before the directory that holds its
  // log.
  e2e::TempDir dir_;
  Editor ed_;
};

TEST_F(EditorMsc, FileExist) {
  bbswriter::WriteFile(dir_ / "HERE.DIR", "x");
  // The file was written as HERE.DIR and is looked up in lower case: the search must not depend on
  // case.
  const std::string here = (dir_ / "here.dir").string();
  const std::string games = (dir_ / "GAMES.DIR").string();
  const std::string ext = (dir_ / "GAMES.EXT").string();
  // With debug off the answer is still 0, but no line may be written.
  ed_.log.SetOkDebug(false);
  EXPECT_EQ(FileExist(ed_.log, games), 0);
  ed_.log.SetOkDebug(true);
  EXPECT_EQ(FileExist(ed_.log, here), 1);
  // A missing file gives 0 here as well, but this name leaves no line in the log, unlike the .DIR
  // one.
  EXPECT_EQ(FileExist(ed_.log, ext), 0);
  EXPECT_EQ(FileExist(ed_.log, games), 0);
  ed_.INI.OkLogEntry = false;  // debug lines are written all the same
  ed_.FollowOkLogEntry();
  EXPECT_EQ(FileExist(ed_.log, games), 0);
  // Five lookups leave two lines: the GAMES.DIR ones made with debug on, before and after
  // OkLogEntry is turned off.
  const std::string line = "DEBUG: ERR: Vantrix Configuration could not locate " + games + "!\r\n";
  EXPECT_EQ(Logged(), line + line);
}

TEST_F(EditorMsc, SystemErrorLines) {
  ed_.log.SetOkDebug(true);
  const std::pair<int, std::string> cases[] = {
      {ENOENT, "DEBUG: ERR: Vantrix Configuration could not locate X.EXE!"},
      {EACCES, "DEBUG: ERR: Permission to access X.EXE denied!"},
      {ENOMEM, "DEBUG: ERR: X.EXE requires more memory free to run!"},
      {E2BIG, "DEBUG: ERR: Vantrix Configuration system error (ARGLIST). Please notify Orlath!"},
      {ENOEXEC, "DEBUG: ERR: Vantrix Configuration system error (NOEXEC). Please notify Orlath!"},
  };
  std::string expected;
  for (const auto& [error, line] : cases) {
    SystemError(ed_.log, error, "X.EXE");
    expected += line + "\r\n";
  }
  // EBUSY is sent with debug still on, so its silence is due to the code itself and not to the
  // switch.
  SystemError(ed_.log, EBUSY, "X.EXE");  // no line of its own
  ed_.log.SetOkDebug(false);
  SystemError(ed_.log, ENOENT, "X.EXE");
  // The whole file is compared, so an extra line from either of the last two calls would fail the
  // test.
  EXPECT_EQ(Logged(), expected);
}

}  // namespace
