// The screen primitives on the console's 80x25 model: print's colour bytes, centring, the banner,
// blocks, and the progress bars.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/output.h"
#include "lister/status_screen.h"
#include "platform/console.h"

namespace {

// Checks the screen output functions by calling them and reading back the characters and
// attributes left in the console's cell grid. Every fixture works on the one console TheConsole()
// returns, so SetUp puts it back to a blank light grey screen before each test, and loops that
// draw repeatedly call it again themselves. Expected positions are 1-based, and Cell() turns them
// into the grid's 0-based ones. Besides the cells, many tests check the current attribute and the
// cursor, because the functions differ in what they leave behind.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before clearing, so the console is already at 07h when the cells are blanked; Blank()
    // wants both the space and that attribute.
    con().SetAttr(0x07);
    con().ClrScr();
  }
  static platform::Console& con() { return platform::TheConsole(); }
  // Cell at 1-based column and row.
  static const platform::Cell& Cell(int column, int row) { return con().screen().At(column - 1, row - 1); }
  // A space in another colour does not count as blank, so stray colouring is caught as well as
  // stray text.
  static bool Blank(int column, int row) { return Cell(column, row).ch == ' ' && Cell(column, row).attr == 0x07; }
  static bool ScreenIsBlank() {
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        if (!Blank(c, r)) return false;
    return true;
  }
};

using Print = ScreenTest;

// 03h and its operand set the foreground: o is the 15th letter, hence 0Fh. The pair uses no
// column, so A lands on column 10 itself, and the colour stays current after the call.
TEST_F(Print, ColourPairTakesNoCell) {
  print(10, 5, "\x03" "oAB");
  EXPECT_EQ(Cell(10, 5).ch, 'A');
  EXPECT_EQ(Cell(10, 5).attr, 0x0F);
  EXPECT_EQ(Cell(11, 5).ch, 'B');
  EXPECT_EQ(Cell(11, 5).attr, 0x0F);
  EXPECT_TRUE(Blank(9, 5));
  EXPECT_TRUE(Blank(12, 5));
  EXPECT_TRUE(Blank(10, 4));
  EXPECT_EQ(con().attr(), 0x0F);
}

TEST_F(Print, ForegroundOperands) {
  struct Case {
    char operand;
    uint8_t attr;
  };
  // Letters count from a = 1 in either case. A digit gives its value plus 80h, the blink bit, so
  // '7' is 87h.
  const Case cases[] = {
      {'a', 0x01}, {'b', 0x02}, {'c', 0x03}, {'d', 0x04}, {'e', 0x05}, {'f', 0x06}, {'g', 0x07}, {'h', 0x08},
      {'i', 0x09}, {'j', 0x0A}, {'k', 0x0B}, {'l', 0x0C}, {'m', 0x0D}, {'n', 0x0E}, {'o', 0x0F},
      {'A', 0x01}, {'H', 0x08}, {'O', 0x0F},
      // Digits give blinking colours.
      {'0', 0x80}, {'1', 0x81}, {'2', 0x82}, {'7', 0x87}, {'9', 0x89},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.operand);
    con().SetAttr(0x07);
    // The operand arrives through %c, so this also shows that formatting comes first and colour
    // pairs are read from the formatted text.
    print(1, 1, "\x03%cX", k.operand);
    EXPECT_EQ(Cell(1, 1).ch, 'X');
    EXPECT_EQ(Cell(1, 1).attr, k.attr);
  }
}

TEST_F(Print, BackgroundOperands) {
  struct Case {
    char operand;
    uint8_t attr;  // of a light grey character
  };
  // The operand lands in the high half of the attribute, over the 7 of light grey: digits as they
  // are, letters from a = 1, so 'c' and '3' both give 37h.
  const Case cases[] = {{'0', 0x07}, {'1', 0x17}, {'3', 0x37}, {'6', 0x67}, {'7', 0x77},
                        {'a', 0x17}, {'A', 0x17}, {'c', 0x37}, {'e', 0x57}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.operand);
    con().SetAttr(0x07);
    print(1, 2, "\x05%cX", k.operand);
    EXPECT_EQ(Cell(1, 2).attr, k.attr);
    EXPECT_EQ(con().attr(), 0x07) << "the background is black after print";
  }
}

TEST_F(Print, BackgroundThenForeground) {
  // c sets background 3 and o foreground 0Fh, so "Hi" is 3Fh; then 6 and n give 6Eh for X. The
  // eight bytes of the four pairs move nothing, so X is in column 5. Afterwards the background is
  // black again and the foreground remains: 0Eh.
  print(3, 7, "\x05" "c\x03" "oHi\x05" "6\x03" "nX");
  EXPECT_EQ(Cell(3, 7).attr, 0x3F);
  EXPECT_EQ(Cell(4, 7).attr, 0x3F);
  EXPECT_EQ(Cell(5, 7).ch, 'X');
  EXPECT_EQ(Cell(5, 7).attr, 0x6E);
  EXPECT_EQ(con().attr(), 0x0E);
}

TEST_F(Print, EmptyTextWritesNothing) {
  con().SetAttr(0x4E);
  print(1, 1, "%s", "");
  EXPECT_TRUE(ScreenIsBlank());
  // 4Eh becomes 0Eh: the background is reset even when there is no text to write.
  EXPECT_EQ(con().attr(), 0x0E);
}

TEST_F(Print, ControlByteWithoutOperandEndsTheText) {
  print(1, 3, "AB\x03");
  print(1, 4, "C\x05");
  // RowBytes counts rows from 0, so 2 is the row printed as 3. The unfinished pair is dropped, not
  // shown as a glyph.
  EXPECT_EQ(con().screen().RowBytes(2).substr(0, 3), "AB ");
  EXPECT_EQ(con().screen().RowBytes(3).substr(0, 2), "C ");
  EXPECT_EQ(Cell(1, 3).attr, 0x07);
}

TEST_F(Print, FormatsItsArguments) {
  print(3, 25, "\x03" "jListing files only %u days old, and newer.", 14u);
  EXPECT_EQ(con().screen().RowBytes(24).substr(0, 48), "  Listing files only 14 days old, and newer.    ");
  EXPECT_EQ(Cell(3, 25).attr, 0x0A);
}

TEST_F(Print, OtherBytesAreCharacters) {
  PrintText(1, 1, "\xDB\x01\xF0");
  EXPECT_EQ(Cell(1, 1).ch, 0xDB);
  EXPECT_EQ(Cell(2, 1).ch, 0x01);
  EXPECT_EQ(Cell(3, 1).ch, 0xF0);
}

using Direct = ScreenTest;

// direct_write takes 0-based coordinates, so 0, 0 is Cell(1, 1), while crlt takes 1-based ones.
// Neither reads colour pairs: 03h is a character here and takes a cell. The last cell of the
// screen is used to show that writing there does not move anything.
TEST_F(Direct, WritesInOneAttributeAndLeavesTheConsoleAlone) {
  con().SetAttr(0x1E);
  con().GotoXY(5, 6);
  direct_write(0x4F, 0, 0, "%s\x03o", "ab");
  crlt(0x2C, 80, 25, "Z");
  EXPECT_EQ(Cell(1, 1).ch, 'a');
  EXPECT_EQ(Cell(2, 1).ch, 'b');
  EXPECT_EQ(Cell(3, 1).ch, 0x03);
  EXPECT_EQ(Cell(4, 1).ch, 'o');
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(Cell(c, 1).attr, 0x4F);
  EXPECT_EQ(Cell(80, 25).ch, 'Z');
  EXPECT_EQ(Cell(80, 25).attr, 0x2C);
  EXPECT_EQ(con().attr(), 0x1E);
  EXPECT_EQ(con().cursor_x(), 5);
  EXPECT_EQ(con().cursor_y(), 6);
}

TEST(Center, StartColumn) {
  struct Case {
    std::string text;
    int width;
    int column;
  };
  // 47 bytes, of which two colour pairs take 4, leaving the 43 that count; it must give the same
  // column as 43 plain characters.
  const std::string pairs47 = "\x03" "1" + std::string(20, 'a') + "\x05" "2" + std::string(23, 'b');
  // The column is half of the width minus the visible length, rounded down: (80 - 43) / 2 = 18,
  // and for the last text (80 - 28) / 2 = 26. A text as wide as the screen gives 0.
  const Case cases[] = {
      {pairs47, 80, 18},
      {std::string(43, 'x'), 80, 18},
      {std::string(43, 'x'), 79, 18},
      {std::string(44, 'x'), 80, 18},
      {std::string(42, 'x'), 80, 19},
      {"", 80, 40},
      {std::string(80, 'x'), 80, 0},
      {"\x03" "o\x05" "cVantrix v2.10 HELP, SCREEN 1", 80, 26},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(center(k.text, k.width), k.column) << k.text.size() << " bytes in " << k.width;
  }
}

using BannerTest = ScreenTest;

TEST_F(BannerTest, CentredAndEndsInWhite) {
  struct Case {
    size_t length;
    int column;
  };
  const Case cases[] = {{43, 18}, {44, 18}, {42, 19}, {41, 19}, {1, 39}, {2, 39}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.length);
    // Each length is drawn on the same row, so the previous, perhaps longer, banner has to be
    // cleared first.
    SetUp();
    con().SetAttr(0x1E);
    con().GotoXY(2, 3);
    const std::string text(k.length, 'T');
    Banner(text, 12);
    for (int c = 1; c <= 80; ++c) {
      bool inside = c >= k.column && c < k.column + static_cast<int>(k.length);
      EXPECT_EQ(Cell(c, 12).ch, inside ? 'T' : ' ') << "column " << c;
      EXPECT_EQ(Cell(c, 12).attr, inside ? 0x0F : 0x07) << "column " << c;
    }
    // The banner's white is its own: the 1Eh set before and the cursor come through unchanged.
    EXPECT_EQ(con().attr(), 0x1E);
    EXPECT_EQ(con().cursor_x(), 2);
    EXPECT_EQ(con().cursor_y(), 3);
  }
}

using CoverUp = ScreenTest;

TEST_F(CoverUp, BlockColours) {
  struct Case {
    int16_t color;
    uint8_t attr;  // of the blocks, on a black background
  };
  // These values fit one rule: above 128, 128 comes off; if more than 15 is left, the high half is
  // used. So 9Fh (159) becomes 31 and then 1, 129 becomes 1, but 128 itself stays and gives 8.
  const Case cases[] = {{0x1F, 0x01}, {0x9F, 0x01}, {14, 0x0E}, {128, 0x08}, {0, 0x00},   {2, 0x02},
                        {15, 0x0F},   {16, 0x01},   {129, 0x01}, {0x5E, 0x05}, {255, 0x07}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.color);
    SetUp();
    Cover_Up(66, 12, 10, k.color);
    EXPECT_TRUE(Blank(65, 12));
    for (int c = 66; c <= 75; ++c) {
      EXPECT_EQ(Cell(c, 12).ch, 0xDB) << "column " << c;
      EXPECT_EQ(Cell(c, 12).attr, k.attr) << "column " << c;
    }
    EXPECT_TRUE(Blank(76, 12));
    EXPECT_EQ(con().attr(), 0x07) << "foreground light grey afterwards";
    // Unlike Banner, the cursor is moved: it ends on the first block, not after the last.
    EXPECT_EQ(con().cursor_x(), 66);
    EXPECT_EQ(con().cursor_y(), 12);
  }
}

TEST_F(CoverUp, StatusLineErase) {
  print(3, 25, "\x03" "lSome status text");
  // 77 cells from column 3 end at column 79. The erased line holds black blocks, not spaces, so a
  // check for blanks would fail there.
  Cover_Up(3, 25, 77, 0);
  for (int c = 3; c <= 79; ++c) {
    EXPECT_EQ(Cell(c, 25).ch, 0xDB);
    EXPECT_EQ(Cell(c, 25).attr, 0x00);
  }
  EXPECT_TRUE(Blank(80, 25));
}

class ProgressBar : public ScreenTest {
 protected:
  static constexpr int kColor = 0x5C, kColumn = 66, kRow = 8;
  // Indexes of the bar cells drawn so far.
  static std::vector<int> Drawn() {
    // A cell counts only with both the bar's character and its colour, so a bar drawn in another
    // attribute reads as empty.
    std::vector<int> cells;
    for (int k = 0; k < 10; ++k) {
      const platform::Cell& cell = Cell(kColumn + k, kRow);
      if (cell.ch == 0xF0 && cell.attr == kColor) cells.push_back(k);
    }
    return cells;
  }
};

TEST_F(ProgressBar, OneCellPerStep) {
  struct Case {
    int16_t total;
    std::vector<std::pair<int, int>> draws;  // (current, cell); every other current draws nothing
  };
  // The step is total / 10 rounded down, and cell k is drawn when current is 1 + k * step. For 39
  // the step is 3, giving 1, 4, 7 up to 28, so the bar is full well before the total. A total of 0
  // draws nothing.
  const Case cases[] = {
      {0, {}},
      {25, {{1, 0}, {3, 1}, {5, 2}, {7, 3}, {9, 4}, {11, 5}, {13, 6}, {15, 7}, {17, 8}, {19, 9}}},
      {15, {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 7}, {9, 8}, {10, 9}}},
      {10, {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 7}, {9, 8}, {10, 9}}},
      {100, {{1, 0}, {11, 1}, {21, 2}, {31, 3}, {41, 4}, {51, 5}, {61, 6}, {71, 7}, {81, 8}, {91, 9}}},
      {39, {{1, 0}, {4, 1}, {7, 2}, {10, 3}, {13, 4}, {16, 5}, {19, 6}, {22, 7}, {25, 8}, {28, 9}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.total);
    for (int current = -1; current <= k.total + 1; ++current) {
      SCOPED_TRACE(current);
      // Cleared for every call, so that only what this one call draws is seen; a call adds a
      // single cell at most.
      SetUp();
      Progress(kColor, kColumn, kRow, static_cast<int16_t>(current), k.total);
      std::vector<int> expected;
      for (const auto& [at, cell] : k.draws)
        if (at == current) expected.push_back(cell);
      EXPECT_EQ(Drawn(), expected);
      EXPECT_TRUE(Blank(kColumn - 1, kRow));
      EXPECT_TRUE(Blank(kColumn + 10, kRow));
    }
  }
}

// Below 10 the step would round to 0, so the whole bar is drawn at once whatever current is, even
// negative or past the total.
TEST_F(ProgressBar, SmallTotalDrawsTheWholeBar) {
  for (int16_t total : {1, 5, 9}) {
    for (int16_t current : {-3, 0, 1, 4, 9}) {
      SCOPED_TRACE(testing::Message() << total << " " << current);
      SetUp();
      Progress(kColor, kColumn, kRow, current, total);
      EXPECT_EQ(Drawn(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
      EXPECT_TRUE(Blank(kColumn + 10, kRow));
    }
  }
}

TEST_F(ProgressBar, CallsInTurnFillFromTheLeftAndLeaveTheConsoleAlone) {
  con().SetAttr(0x1E);
  con().GotoXY(4, 4);
  for (int16_t current = 1; current <= 25; ++current) {
    Progress(kColor, kColumn, kRow, current, 25);
    // With step 2, the calls for 1, 3 and 5 have drawn by now, and 6 adds nothing.
    if (current == 6) {
      EXPECT_EQ(Drawn(), (std::vector<int>{0, 1, 2}));
    }
  }
  EXPECT_EQ(Drawn(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(con().attr(), 0x1E);
  EXPECT_EQ(con().cursor_x(), 4);
  EXPECT_EQ(con().cursor_y(), 4);
}

}  // namespace
