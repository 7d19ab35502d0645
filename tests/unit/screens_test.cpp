// screens_test.cpp: the lister's stored screen images, cell by cell, and DisplayScreen.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "lister/screens.h"
#include "platform/console.h"
#include "tests/support/screen_text.h"

namespace {

// Holds the two bytes of one cell in the order the image stores them. The high four bits of the
// attribute are the background and the low four the foreground, so 0x1F is bright white on blue.
struct CellAt {
  uint8_t ch;
  uint8_t attr;
};

// 1-based column and row, as the screens are described.
CellAt Cell(ScreenId id, int col, int row) {
  // A row is 80 cells of two bytes, so column 77 of row 2 starts at byte (80 + 76) * 2 = 312.
  // Nothing checks the range: the caller must keep to columns 1-80 and rows 1-25, or it reads a
  // cell of another row or memory outside the image.
  const uint8_t* p = ScreenImage(id) + ((row - 1) * 80 + (col - 1)) * 2;
  return {p[0], p[1]};
}

// Reads on by cell position, so a length that passes column 80 carries on into the next row
// instead of stopping.
std::string Chars(ScreenId id, int col, int row, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) out += static_cast<char>(Cell(id, col + i, row).ch);
  return out;
}

// Every cell of a rectangle holds `ch` in `attr`.
void ExpectArea(ScreenId id, int left, int top, int right, int bottom, uint8_t ch, uint8_t attr) {
  // Both ends are included, so a line is a rectangle with left equal to right or top equal to
  // bottom. If right is below left or bottom below top, the loops never run and the check passes
  // without having looked at a cell.
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) {
      // The trace gives the position for both checks below, and since these are EXPECTs one run
      // lists each cell that is wrong, not just the first.
      SCOPED_TRACE(testing::Message() << "column " << col << ", row " << row);
      EXPECT_EQ(Cell(id, col, row).ch, ch);
      EXPECT_EQ(Cell(id, col, row).attr, attr);
    }
}

// The text at its column, every cell in `attr`.
void ExpectText(ScreenId id, int col, int row, const std::string& text, uint8_t attr) {
  SCOPED_TRACE(testing::Message() << "\"" << text << "\" at column " << col << ", row " << row);
  // The characters are compared as one string so that a failure shows the whole text. Colours are
  // compared cell by cell, with the index in the text as the message.
  EXPECT_EQ(Chars(id, col, row, static_cast<int>(text.size())), text);
  for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(Cell(id, col + static_cast<int>(i), row).attr, attr) << i;
}

// A screen's expected text, made once from the program with dump_screen (tests/data/README.md).
std::string Expected(const std::string& name) {
  // Binary mode keeps the file's bytes and line ends as they are, which the exact comparison with
  // Render needs. A file that can't be opened fails the check below and yields an empty string, so
  // the test goes on without a crash.
  std::ifstream in(std::string(TESTDATA_DIR) + "/expected/" + name + ".txt", std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// ---- MAINSCREEN

constexpr ScreenId kMain = ScreenId::kMain;

TEST(ScreensMain, TitleBoxIsADoubleFrameInWhiteOnBlue) {
  struct Corner {
    int col, row;
    uint8_t ch;
  };
  // These are the double-line corners of code page 437. They are checked apart from the edges
  // because ExpectArea takes one character for the whole rectangle.
  for (Corner c : {Corner{2, 2, 0xC9}, Corner{77, 2, 0xBB}, Corner{2, 4, 0xC8}, Corner{77, 4, 0xBC}}) {
    SCOPED_TRACE(testing::Message() << "corner " << c.col << "," << c.row);
    EXPECT_EQ(Cell(kMain, c.col, c.row).ch, c.ch);
    EXPECT_EQ(Cell(kMain, c.col, c.row).attr, 0x1F);
  }
  // The edges run from column 3 to 76, between the corners at 2 and 77. Row 3 inside the frame
  // must be blank: the stored image has no title text in it.
  ExpectArea(kMain, 3, 2, 76, 2, 0xCD, 0x1F);
  ExpectArea(kMain, 3, 4, 76, 4, 0xCD, 0x1F);
  ExpectArea(kMain, 2, 3, 2, 3, 0xBA, 0x1F);
  ExpectArea(kMain, 77, 3, 77, 3, 0xBA, 0x1F);
  ExpectArea(kMain, 3, 3, 76, 3, ' ', 0x1F);
}

// The rows are those of the top and bottom frame lines, so the text area is what lies between
// them. The name is part of the top line and starts at name_col.
struct InfoBoxCase {
  int top, bottom;
  const char* name;
  int name_col;
  uint8_t frame, text;
};

// In each box the frame and text colours share a background, as in 0x5E and 0x5B, which are yellow
// and light cyan on magenta. A changed row here must agree with kLabels and with the box rows in
// the shadow test.
constexpr InfoBoxCase kInfoBoxes[] = {
    {6, 9, "DIRECTORY INFORMATION", 30, 0x5E, 0x5B},
    {11, 14, "FILE INFORMATION", 32, 0x2B, 0x2E},
    {16, 18, "TOTALS", 37, 0x31, 0x3B},
    {20, 23, "MISCELLANEOUS", 34, 0x6A, 0x6E},
};

TEST(ScreensMain, InformationBoxesHaveSingleFramesWithTheirNamesSetIn) {
  for (const InfoBoxCase& b : kInfoBoxes) {
    SCOPED_TRACE(b.name);
    std::string name = b.name;
    // The first column past the name, where the line goes on. DIRECTORY INFORMATION has 21
    // characters from column 30, so the line covers columns 3-29 and 51-76.
    int after = b.name_col + static_cast<int>(name.size());
    EXPECT_EQ(Cell(kMain, 2, b.top).ch, 0xDA);
    EXPECT_EQ(Cell(kMain, 77, b.top).ch, 0xBF);
    EXPECT_EQ(Cell(kMain, 2, b.bottom).ch, 0xC0);
    EXPECT_EQ(Cell(kMain, 77, b.bottom).ch, 0xD9);
    for (int col : {2, 77})
      for (int row : {b.top, b.bottom}) EXPECT_EQ(Cell(kMain, col, row).attr, b.frame);
    ExpectArea(kMain, 3, b.top, b.name_col - 1, b.top, 0xC4, b.frame);
    // The name is in the frame's colour, not in that of the text area below it.
    ExpectText(kMain, b.name_col, b.top, name, b.frame);
    ExpectArea(kMain, after, b.top, 76, b.top, 0xC4, b.frame);
    ExpectArea(kMain, 3, b.bottom, 76, b.bottom, 0xC4, b.frame);
    // The sides leave out the corner rows. For TOTALS, on rows 16 to 18, this is the single row
    // 17.
    ExpectArea(kMain, 2, b.top + 1, 2, b.bottom - 1, 0xB3, b.frame);
    ExpectArea(kMain, 77, b.top + 1, 77, b.bottom - 1, 0xB3, b.frame);
  }
}

// The row comes before the column here, while Cell and ExpectText take the column first.
struct LabelCase {
  int row, col;
  const char* text;
  uint8_t attr;
};

// Each attribute is the text colour of the box whose rows enclose the label: row 17, for example,
// lies in TOTALS and so has 0x3B.
constexpr LabelCase kLabels[] = {
    {7, 3, "DirPath:", 0x5B},          {7, 37, "DirName:", 0x5B},      {7, 55, "# of Files:", 0x5B},
    {8, 3, "Description:", 0x5B},      {12, 3, "FileName:", 0x2E},     {12, 27, "Size:", 0x2E},
    {12, 43, "File No:", 0x2E},        {13, 3, "Description:", 0x2E},  {17, 3, "Total Files:", 0x3B},
    {17, 23, "Elapsed Time:", 0x3B},   {17, 56, "Total Bytes:", 0x3B}, {21, 3, "Command Line Used:", 0x6E},
    {21, 54, "Drive Type:", 0x6E},     {22, 51, "File Sharing:", 0x6E},
};

TEST(ScreensMain, LabelsStandAtTheirColumnsInTheTextAreaColour) {
  for (LabelCase l : kLabels) {
    std::string text = l.text;
    ExpectText(kMain, l.col, l.row, text, l.attr);
    // A space (or the frame) on both sides: the label starts exactly there.
    uint8_t before = Cell(kMain, l.col - 1, l.row).ch;
    EXPECT_TRUE(before == ' ' || before == 0xB3) << text;
    EXPECT_EQ(Cell(kMain, l.col + static_cast<int>(text.size()), l.row).ch, ' ') << text;
  }
}

// The label test shows that the labels are there, and this one that nothing else is. It counts the
// cells that aren't blank in the four text areas: the labels give 142 and the brackets 4, so 146
// are expected. A stray mark anywhere raises the count.
TEST(ScreensMain, TextAreasHoldOnlyLabelsAndBarBrackets) {
  size_t label_chars = 0;  // not counting the spaces inside labels
  for (LabelCase l : kLabels)
    for (const char* p = l.text; *p; ++p) label_chars += *p != ' ';
  size_t marks = 0;
  for (const InfoBoxCase& b : kInfoBoxes)
    for (int row = b.top + 1; row < b.bottom; ++row)
      for (int col = 3; col <= 76; ++col) {
        CellAt c = Cell(kMain, col, row);
        // Columns 65 to 76 of rows 8 and 12 have the bar's own colour, which the bar test checks.
        // They are left out of the colour check only, and their brackets still count as marks.
        bool bar = (row == 8 || row == 12) && col >= 65;
        if (!bar) {
          EXPECT_EQ(c.attr, b.text) << "column " << col << ", row " << row;
        }
        if (c.ch != ' ') ++marks;
      }
  EXPECT_EQ(marks, label_chars + 4);  // and two brackets per bar
}

TEST(ScreensMain, BarAreasAreBracketedTenCellsInTheBarColour) {
  // The tuples hold plain ints, so the attribute has to be cast for ExpectArea. Each bar keeps its
  // box's background and changes the foreground: 0x5C stands on the same magenta as 0x5B.
  for (auto [row, attr, text_attr] : {std::tuple{8, 0x5C, 0x5B}, std::tuple{12, 0x2C, 0x2E}}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Cell(kMain, 65, row).ch, '[');
    EXPECT_EQ(Cell(kMain, 65, row).attr, attr);
    ExpectArea(kMain, 66, row, 75, row, ' ', static_cast<uint8_t>(attr));
    EXPECT_EQ(Cell(kMain, 76, row).ch, ']');
    EXPECT_EQ(Cell(kMain, 76, row).attr, attr);
    // The cell left of the bracket still has the text colour, so the bar's colour starts exactly
    // at column 65.
    EXPECT_EQ(Cell(kMain, 64, row).attr, text_attr);
  }
}

// The shadow lies down and to the right of a box. It is a column of full blocks at 78, starting
// one row below the top, and a row of upper half blocks under the box, starting at column 4. The
// cells it leaves free, at the top right and the bottom left, must stay blank.
TEST(ScreensMain, EveryBoxCastsAShadow) {
  struct Box {
    int top, bottom;
  };
  // One free row lies between neighbouring boxes, as row 5 does between 4 and 6, and it takes the
  // shadow of the box above. A box made taller without moving the next one would lose its shadow
  // row.
  for (Box b : {Box{2, 4}, Box{6, 9}, Box{11, 14}, Box{16, 18}, Box{20, 23}}) {
    SCOPED_TRACE(testing::Message() << "box on rows " << b.top << "-" << b.bottom);
    ExpectArea(kMain, 78, b.top, 78, b.top, ' ', 0x0F);
    ExpectArea(kMain, 78, b.top + 1, 78, b.bottom, 0xDB, 0x08);
    ExpectArea(kMain, 4, b.bottom + 1, 78, b.bottom + 1, 0xDF, 0x08);
    ExpectArea(kMain, 1, b.bottom + 1, 3, b.bottom + 1, ' ', 0x0F);
  }
}

TEST(ScreensMain, CellsOutsideBoxesAndShadowsAreEmptyWhiteOnBlack) {
  // The four strips overlap at the screen's corners, which does no harm as they expect the same
  // cell. Row 24 isn't among the full rows because the last box casts its shadow there.
  ExpectArea(kMain, 1, 1, 80, 1, ' ', 0x0F);
  ExpectArea(kMain, 1, 25, 80, 25, ' ', 0x0F);
  ExpectArea(kMain, 1, 1, 1, 25, ' ', 0x0F);
  ExpectArea(kMain, 79, 1, 80, 25, ' ', 0x0F);
}

// ---- Help pages

constexpr ScreenId kPages[] = {ScreenId::kHelp1, ScreenId::kHelp2, ScreenId::kHelp3};

TEST(ScreensHelp, PagesAreFramedWithDividingLines) {
  // The lower dividing line is one row further down on the third page than on the other two.
  const int footer_divider[] = {21, 21, 22};
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(testing::Message() << "page " << p + 1);
    ScreenId id = kPages[p];
    EXPECT_EQ(Cell(id, 1, 1).ch, 0xC9);
    EXPECT_EQ(Cell(id, 80, 1).ch, 0xBB);
    EXPECT_EQ(Cell(id, 1, 25).ch, 0xC8);
    EXPECT_EQ(Cell(id, 80, 25).ch, 0xBC);
    for (int col : {1, 80})
      for (int row : {1, 25}) EXPECT_EQ(Cell(id, col, row).attr, 0x3B);
    ExpectArea(id, 2, 1, 79, 1, 0xCD, 0x3B);
    ExpectArea(id, 2, 25, 79, 25, 0xCD, 0x3B);
    // The ends of a dividing line are junction characters that join it to the sides, so they
    // differ from both the line and the frame.
    for (int row : {3, footer_divider[p]}) {
      SCOPED_TRACE(testing::Message() << "divider row " << row);
      ExpectArea(id, 1, row, 1, row, 0xCC, 0x3B);
      ExpectArea(id, 2, row, 79, row, 0xCD, 0x3B);
      ExpectArea(id, 80, row, 80, row, 0xB9, 0x3B);
    }
    for (int row = 2; row <= 24; ++row) {
      // The two dividing rows have junctions in columns 1 and 80, checked above. The plain side
      // character would fail there.
      if (row == 3 || row == footer_divider[p]) continue;
      ExpectArea(id, 1, row, 1, row, 0xBA, 0x3B);
      ExpectArea(id, 80, row, 80, row, 0xBA, 0x3B);
    }
    ExpectArea(id, 2, 2, 79, 2, ' ', 0x3F);  // the title row, empty until the title is printed
  }
}

// The colours on the cyan background tell the parts apart: 0x31, blue, for switch names, 0x34,
// red, for placeholders with their braces, and 0x30, black, for descriptions.
TEST(ScreensHelp, SwitchNamesDescriptionsAndPlaceholdersHaveTheirColours) {
  struct Case {
    ScreenId page;
    int row, col;
    char ch;
    uint8_t attr;
  };
  // The cells are picked where the colour changes. On row 9 of the first page the blank at column
  // 48 is still 0x30, the placeholder from 49 to 52 is 0x34, and column 54 is 0x30 again, so a run
  // that is one cell too long or too short is caught.
  const Case cases[] = {
      {ScreenId::kHelp1, 4, 3, '/', 0x31},  {ScreenId::kHelp1, 4, 4, '*', 0x31},
      {ScreenId::kHelp1, 4, 11, 'T', 0x30}, {ScreenId::kHelp1, 9, 4, 'A', 0x31},
      {ScreenId::kHelp1, 9, 5, '{', 0x34},  {ScreenId::kHelp1, 9, 6, 'f', 0x34},
      {ScreenId::kHelp1, 9, 8, '}', 0x34},  {ScreenId::kHelp1, 9, 11, 'B', 0x30},
      {ScreenId::kHelp1, 9, 48, ' ', 0x30}, {ScreenId::kHelp1, 9, 49, '{', 0x34},
      {ScreenId::kHelp1, 9, 52, '}', 0x34}, {ScreenId::kHelp1, 9, 54, 'a', 0x30},
      {ScreenId::kHelp1, 13, 6, '{', 0x34}, {ScreenId::kHelp1, 13, 7, '#', 0x34},
      {ScreenId::kHelp1, 13, 52, '{', 0x34}, {ScreenId::kHelp1, 13, 54, '}', 0x34},
      {ScreenId::kHelp1, 20, 5, ':', 0x31}, {ScreenId::kHelp1, 20, 6, '{', 0x34},
      {ScreenId::kHelp1, 20, 9, '}', 0x34}, {ScreenId::kHelp1, 20, 11, 'L', 0x30},
      {ScreenId::kHelp1, 20, 68, '}', 0x34}, {ScreenId::kHelp2, 4, 8, 'G', 0x31},
      {ScreenId::kHelp2, 4, 12, 'T', 0x30}, {ScreenId::kHelp2, 10, 4, 'N', 0x31},
      {ScreenId::kHelp2, 10, 5, '{', 0x34}, {ScreenId::kHelp2, 10, 10, '}', 0x34},
      {ScreenId::kHelp2, 10, 12, 'L', 0x30}, {ScreenId::kHelp2, 10, 23, '{', 0x34},
      {ScreenId::kHelp2, 10, 28, '}', 0x34}, {ScreenId::kHelp2, 10, 30, 'o', 0x30},
      {ScreenId::kHelp2, 16, 47, '{', 0x34}, {ScreenId::kHelp2, 16, 51, ' ', 0x30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << ", column " << c.col);
    EXPECT_EQ(Cell(c.page, c.col, c.row).ch, static_cast<uint8_t>(c.ch));
    EXPECT_EQ(Cell(c.page, c.col, c.row).attr, c.attr);
  }
}

// Each page, every cell's character and colour, as its expected file has it (tests/data/README.md).
TEST(ScreensHelp, PagesAreAsTheirExpectedFiles) {
  // One name both goes to Render and picks the file, so an expected file has to be made under the
  // same name as its page.
  for (auto [id, name] : {std::pair{ScreenId::kHelp1, "HELPSCREEN1"}, std::pair{ScreenId::kHelp2, "HELPSCREEN2"},
                          std::pair{ScreenId::kHelp3, "HELPSCREEN3"}})
    EXPECT_EQ(screentext::Render(name, ScreenImage(id)), Expected(name)) << name;
}

// ---- ERRORSCREEN

constexpr ScreenId kError = ScreenId::kError;
// The rectangle around the letters, both ends included: 62 columns by 8 rows.
constexpr int kWordLeft = 10, kWordTop = 7, kWordRight = 71, kWordBottom = 14;

// Also guards the neighbour lookups in the outline test, which step one cell beyond the position
// they start from.
bool InWord(int col, int row) {
  return col >= kWordLeft && col <= kWordRight && row >= kWordTop && row <= kWordBottom;
}

TEST(ScreensError, IsAsItsExpectedFile) {
  EXPECT_EQ(screentext::Render("ERRORSCREEN", ScreenImage(kError)), Expected("ERRORSCREEN"));
}

TEST(ScreensError, RowsAreYellowThenLightRedOutsideTheLetters) {
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      if (InWord(col, row)) continue;
      SCOPED_TRACE(testing::Message() << "column " << col << ", row " << row);
      EXPECT_EQ(Cell(kError, col, row).ch, ' ');
      // A blank on black looks the same in either colour, so only the stored attribute tells row
      // 22 from row 23.
      EXPECT_EQ(Cell(kError, col, row).attr, row <= 22 ? 0x0E : 0x0C);
    }
}

TEST(ScreensError, FiveLettersInYellowOnRedSetInWhiteOnBlack) {
  int letter_cells = 0;
  for (int row = kWordTop; row <= kWordBottom; ++row)
    for (int col = kWordLeft; col <= kWordRight; ++col) {
      CellAt c = Cell(kError, col, row);
      SCOPED_TRACE(testing::Message() << "column " << col << ", row " << row);
      // A third colour ends the test at once, since the counting below takes each cell to be
      // either letter or background.
      ASSERT_TRUE(c.attr == 0x4E || c.attr == 0x0F);
      if (c.attr == 0x0F) {
        EXPECT_EQ(c.ch, ' ');
      }
      if (c.attr == 0x4E) ++letter_cells;
    }
  // Asks for more than 100 letter cells, so a few stray cells in five groups can't pass for five
  // letters.
  EXPECT_GT(letter_cells, 5 * 20);
  // Letters are runs of columns holding letter cells, parted by columns without any.
  int letters = 0;
  // A letter is counted when a column with letter cells follows one without. Columns that read no,
  // yes, yes, no, yes give two letters.
  bool in_letter = false;
  for (int col = kWordLeft; col <= kWordRight; ++col) {
    bool any = false;
    for (int row = kWordTop; row <= kWordBottom; ++row) any = any || Cell(kError, col, row).attr == 0x4E;
    if (any && !in_letter) ++letters;
    in_letter = any;
  }
  EXPECT_EQ(letters, 5);
  // The outermost columns must be free of letter cells, which shows that the rectangle doesn't cut
  // through the first or last letter.
  ExpectArea(kError, kWordLeft, kWordTop, kWordLeft, kWordBottom, ' ', 0x0F);
  ExpectArea(kError, kWordRight, kWordTop, kWordRight, kWordBottom, ' ', 0x0F);
}

// Each outline cell points along its arms, and a line is closed when each arm meets an arm that
// points back. The test checks this for all four sides of each letter cell, so no letter shapes
// are written down here.
TEST(ScreensError, LetterOutlinesAreClosedSingleLines) {
  // Arms of each box character: up, down, left, right.
  auto arms = [](uint8_t ch) -> std::vector<bool> {
    switch (ch) {
      case 0xB3: return {true, true, false, false};
      case 0xC4: return {false, false, true, true};
      case 0xDA: return {false, true, false, true};
      case 0xBF: return {false, true, true, false};
      case 0xC0: return {true, false, false, true};
      case 0xD9: return {true, false, true, false};
      // A blank has no arms, so a line character that points at the fill or at a gap fails.
      default: return {false, false, false, false};
    }
  };
  int outline = 0;
  for (int row = kWordTop; row <= kWordBottom; ++row)
    for (int col = kWordLeft; col <= kWordRight; ++col) {
      CellAt c = Cell(kError, col, row);
      if (c.attr != 0x4E) continue;
      SCOPED_TRACE(testing::Message() << "column " << col << ", row " << row);
      const std::set<uint8_t> allowed = {' ', 0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9};
      // Any other character would get no arms from the lambda and could pass unnoticed, so it ends
      // the test here.
      ASSERT_TRUE(allowed.count(c.ch)) << static_cast<int>(c.ch);
      auto own = arms(c.ch);
      // The index is the arm's: 0 up, 1 down, 2 left, 3 right. For 0xDA arm 1 is set, so the cell
      // below must have its arm opposite[1] = 0, up, as 0xB3 or 0xC0 has.
      const int dc[] = {0, 0, -1, 1}, dr[] = {-1, 1, 0, 0}, opposite[] = {1, 0, 3, 2};
      for (int a = 0; a < 4; ++a) {
        int ncol = col + dc[a], nrow = row + dr[a];
        // A cell outside the rectangle or in the background counts as having no arm, so an outline
        // can't run out of its letter. InWord comes first so that the cell is read only when it
        // lies inside.
        bool neighbour_arm = InWord(ncol, nrow) && Cell(kError, ncol, nrow).attr == 0x4E &&
                             arms(Cell(kError, ncol, nrow).ch)[opposite[a]];
        // Equality works both ways: an arm that leads nowhere fails, and so does a neighbour's arm
        // that points at a cell without one.
        EXPECT_EQ(own[a], neighbour_arm) << "arm " << a;
        // The fill of a letter is enclosed: its neighbours belong to the letter too.
        if (c.ch == ' ') {
          // A background cell next to the fill would mean a gap in the outline. Fill on row 7
          // fails as well, because row 6 above it has attribute 0x0E.
          EXPECT_EQ(Cell(kError, ncol, nrow).attr, 0x4E) << "arm " << a;
        }
      }
      if (c.ch != ' ') ++outline;
    }
  // Without letter cells the loop would check nothing and pass, so at least one line character is
  // required.
  EXPECT_GT(outline, 0);
}

// ---- DisplayScreen

// Keys for the console; remembers what the screen showed at every key wait.
class ScriptedKeys : public platform::KeySource {
 public:
  explicit ScriptedKeys(std::deque<int> keys) : keys_(std::move(keys)) {}
  bool KeyWaiting() override { return !keys_.empty(); }
  // The screen is recorded before the key is taken, and also when no key is left, so seen has one
  // entry for each read. -1 stands for the end of input.
  int ReadKey() override {
    const platform::Screen& s = platform::TheConsole().screen();
    // RowBytes counts rows from 0: row 1 holds the title and row 3 the first line under the upper
    // divider.
    seen.push_back({s.RowBytes(1), s.RowBytes(3)});
    if (keys_.empty()) return -1;
    int k = keys_.front();
    keys_.pop_front();
    return k;
  }
  std::vector<std::pair<std::string, std::string>> seen;  // rows 2 and 4 at each read
  size_t left() const { return keys_.size(); }

 private:
  std::deque<int> keys_;
};

// The console is shared by the whole process, so each test puts back the attribute it found and
// takes its scripted keys off again. Otherwise a later test would start with them.
class ScreensDisplay : public testing::Test {
 protected:
  void SetUp() override { saved_attr_ = con_.attr(); }
  void TearDown() override {
    con_.SetKeySource(nullptr);
    con_.SetAttr(saved_attr_);
  }
  ScriptedKeys* Install(std::deque<int> keys) {
    auto source = std::make_unique<ScriptedKeys>(std::move(keys));
    // Taken before the move, as the console owns the source afterwards. The pointer serves to look
    // at what was recorded and must not be used once the console is given another source.
    ScriptedKeys* raw = source.get();
    con_.SetKeySource(std::move(source));
    return raw;
  }
  // Compares the whole console with a stored image, both counted from 0 here, unlike in Cell. An
  // ASSERT leaves only this helper, at the first wrong cell, and the calling test goes on.
  void ExpectShows(const uint8_t* image) {
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col) {
        const uint8_t* p = image + (row * 80 + col) * 2;
        ASSERT_EQ(con_.screen().At(col, row).ch, p[0]) << col << "," << row;
        ASSERT_EQ(con_.screen().At(col, row).attr, p[1]) << col << "," << row;
      }
  }

  platform::Console& con_ = platform::TheConsole();
  uint8_t saved_attr_ = 0x07;
};

TEST_F(ScreensDisplay, HelpShowsThreePagesWithTitlesAndWaitsForThreeKeys) {
  // There are exactly as many keys as pages. Three recorded reads and none left over mean one key
  // for each page.
  ScriptedKeys* keys = Install({'a', 'b', 'c'});
  DisplayScreen(kListerScreens, 2);
  ASSERT_EQ(keys->seen.size(), 3u);
  EXPECT_EQ(keys->left(), 0u);
  // The text starts at column 3, offset 2 in the row. The spacing is part of the check: it puts
  // the T of This at column 11 and that of Turn at column 12, as in the colour cases above.
  const char* first_rows[] = {"/*      This", "/DEBUG   Turn", "Examples:"};
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(testing::Message() << "page " << page + 1);
    const std::string& title_row = keys->seen[page].first;
    // The title has 28 characters at offsets 25 to 52. With 24 blanks before it and 26 after it,
    // the row is filled between the frame cells at offsets 0 and 79.
    std::string title = "Vantrix v2.10 HELP, SCREEN " + std::to_string(page + 1);
    // Ends the test on a row of the wrong length before substr is used on it with fixed offsets.
    ASSERT_EQ(title_row.size(), 80u);
    EXPECT_EQ(title_row.substr(25, 28), title);
    EXPECT_EQ(title_row.substr(1, 24), std::string(24, ' '));
    EXPECT_EQ(title_row.substr(53, 26), std::string(26, ' '));
    EXPECT_EQ(keys->seen[page].second.substr(2, std::string(first_rows[page]).size()), first_rows[page]);
  }
  // The last page stays, its title in white on cyan from column 26.
  EXPECT_EQ(con_.screen().RowBytes(1).substr(25, 28), "Vantrix v2.10 HELP, SCREEN 3");
  for (int col = 25; col < 53; ++col) EXPECT_EQ(con_.screen().At(col, 1).attr, 0x3F) << col;
  EXPECT_EQ(con_.screen().At(0, 0).ch, 0xC9);
  EXPECT_EQ(con_.screen().At(2, 23).attr, 0x3A);
}

// With no keys each read gives -1. The help must still go through its three pages, asking once on
// each, and must not wait or stop at the first.
TEST_F(ScreensDisplay, HelpEndsAtTheEndOfInput) {
  ScriptedKeys* keys = Install({});
  DisplayScreen(kListerScreens, 2);
  EXPECT_EQ(keys->seen.size(), 3u);
  EXPECT_EQ(con_.screen().RowBytes(1).substr(25, 28), "Vantrix v2.10 HELP, SCREEN 3");
}

TEST_F(ScreensDisplay, StatusAndErrorScreensAreShownWholeWithoutAKeyWait) {
  ScriptedKeys* keys = Install({'x'});
  for (auto [number, id] : {std::pair{uint8_t{1}, ScreenId::kMain}, std::pair{uint8_t{4}, ScreenId::kError}}) {
    SCOPED_TRACE(static_cast<int>(number));
    // The screen is first filled with a character and colour that neither image is made of, so a
    // cell that DisplayScreen leaves out shows up as a difference.
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col) con_.PutCell(col, row, '#', 0x47);
    DisplayScreen(kListerScreens, number);
    ExpectShows(ScreenImage(id));
  }
  // A key was ready all along, so a read would have been recorded at once. Asking whether a key is
  // waiting isn't recorded.
  EXPECT_TRUE(keys->seen.empty());
}

TEST_F(ScreensDisplay, AnUnknownNumberLeavesAClearScreen) {
  ScriptedKeys* keys = Install({'x'});
  // Of these, 3 lies between two numbers that do show something, so a check of the range alone
  // wouldn't be enough.
  for (uint8_t number : {0, 3, 9}) {
    SCOPED_TRACE(static_cast<int>(number));
    // The main screen is put up first in each round, so a blank screen afterwards is the work of
    // the second call.
    DisplayScreen(kListerScreens, 1);
    DisplayScreen(kListerScreens, number);
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col) {
        ASSERT_EQ(con_.screen().At(col, row).ch, ' ') << col << "," << row;
        // The colour is compared with the console's attribute at this moment, not with a fixed
        // value.
        ASSERT_EQ(con_.screen().At(col, row).attr, con_.attr()) << col << "," << row;
      }
  }
  EXPECT_TRUE(keys->seen.empty());
}

}  // namespace
