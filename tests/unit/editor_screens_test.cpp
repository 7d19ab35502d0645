// The settings editor's stored screens, cell by cell, and the screens its DisplayScreen numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/error_screen.h"
#include "editor/screens.h"
#include "platform/console.h"

namespace {

struct Cell {
  int col, row;  // 1-based
  uint8_t ch, attr;
};

const uint8_t* At(const ScreenImageBytes& image, int col, int row) {
  // Each cell is two bytes, the character and then its attribute, in rows of 160 bytes. Column 1
  // of row 2 is at 160, column 80 of row 25 at 3998. Nothing checks the range: column 81 would
  // read the first cell of the next row.
  return image.data() + ((row - 1) * 80 + (col - 1)) * 2;
}

void ExpectCells(const ScreenImageBytes& image, const std::vector<Cell>& cells) {
  for (const Cell& c : cells) {
    // EXPECT lets the loop go on, so one run lists every wrong cell with its place.
    const uint8_t* p = At(image, c.col, c.row);
    EXPECT_EQ(p[0], c.ch) << c.col << "," << c.row;
    EXPECT_EQ(p[1], c.attr) << c.col << "," << c.row;
  }
}

// A text at its place, in one attribute.
void ExpectText(const ScreenImageBytes& image, int col, int row, const std::string& text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* p = At(image, col + static_cast<int>(i), row);
    // The image holds unsigned bytes. Without the cast, a character above 7Fh could turn negative
    // and never match.
    EXPECT_EQ(p[0], static_cast<uint8_t>(text[i])) << text << " at " << col + static_cast<int>(i) << "," << row;
    EXPECT_EQ(p[1], attr) << text << " at " << col + static_cast<int>(i) << "," << row;
  }
}

// "[K] label": brackets and the blank after them, the key, the label.
void ExpectKeyLabel(const ScreenImageBytes& image, int col, int row, const std::string& text, uint8_t bracket,
                    uint8_t key, uint8_t label) {
  // "[B] Default" is split into "[", "B", "] " and "Default". The text needs at least four
  // characters, as substr throws when it starts past the end.
  ExpectText(image, col, row, text.substr(0, 1), bracket);
  ExpectText(image, col + 1, row, text.substr(1, 1), key);
  ExpectText(image, col + 2, row, text.substr(2, 2), bracket);
  ExpectText(image, col + 4, row, text.substr(4), label);
}

TEST(EditorScreens, FormBoxesAndShadows) {
  // A shadow lies one column to the right of its box and one row below it. The title box covers
  // rows 1 to 3, so its shadow runs down column 80 from row 2 and along row 4 from column 3.
  ExpectCells(CONFIGSCREEN, {
      // Title box, double lines, with its shadow.
      {1, 1, 0xC9, 0x1F}, {40, 1, 0xCD, 0x1F}, {79, 1, 0xBB, 0x1F}, {1, 2, 0xBA, 0x1F}, {79, 2, 0xBA, 0x1F},
      {2, 2, ' ', 0x1F}, {1, 3, 0xC8, 0x1F}, {79, 3, 0xBC, 0x1F},
      {80, 2, 0xDB, 0x08}, {80, 3, 0xDB, 0x08}, {3, 4, 0xDF, 0x08}, {80, 4, 0xDF, 0x08},
      // File names box: single sides, double top and bottom.
      {1, 5, 0xD5, 0x2F}, {2, 5, 0xCD, 0x2F}, {79, 5, 0xB8, 0x2F}, {1, 6, 0xB3, 0x2F}, {79, 8, 0xB3, 0x2F},
      {1, 9, 0xD4, 0x2F}, {79, 9, 0xBE, 0x2F}, {80, 6, 0xDB, 0x08}, {80, 9, 0xDB, 0x08}, {3, 10, 0xDF, 0x08},
      // Ports box.
      {1, 11, 0xD5, 0x5F}, {79, 13, 0xBE, 0x5F}, {10, 13, 0xCD, 0x5F}, {80, 12, 0xDB, 0x08}, {4, 14, 0xDF, 0x08},
      // Options box.
      {1, 15, 0xD5, 0x3F}, {1, 20, 0xD4, 0x3F}, {79, 17, 0xB3, 0x3F}, {80, 20, 0xDB, 0x08}, {80, 21, 0xDF, 0x08},
      // Commands box, no shadow.
      {2, 22, 0xC9, 0x4F}, {79, 22, 0xBB, 0x4F}, {2, 23, 0xBA, 0x4F}, {79, 23, 0xBA, 0x4F}, {2, 24, 0xC8, 0x4F},
      {79, 24, 0xBC, 0x4F},
  });
  // Outside the boxes and shadows: black.
  for (auto [col, row] : {std::pair{80, 1}, std::pair{1, 4}, std::pair{2, 4}, std::pair{80, 5}, std::pair{1, 22},
                          std::pair{80, 23}, std::pair{80, 24}, std::pair{1, 25}, std::pair{80, 25}}) {
    EXPECT_EQ(At(CONFIGSCREEN, col, row)[0], ' ') << col << "," << row;
    // Only the background bits are compared: on a blank cell the foreground colour cannot be seen.
    EXPECT_EQ(At(CONFIGSCREEN, col, row)[1] & 0x70, 0) << col << "," << row;
  }
  // The prompt row.
  for (int col = 2; col <= 79; ++col) {
    EXPECT_EQ(At(CONFIGSCREEN, col, 25)[0], ' ') << col;
    EXPECT_EQ(At(CONFIGSCREEN, col, 25)[1], 0x1F) << col;
  }
}

TEST(EditorScreens, FormLabels) {
  ExpectKeyLabel(CONFIGSCREEN, 2, 7, "[B] Default Inclusion  :", 0x26, 0x2E, 0x21);
  ExpectKeyLabel(CONFIGSCREEN, 2, 8, "[C] Default Output File:", 0x26, 0x2E, 0x21);
  // The label above is 24 characters from column 2, so the place for the name starts at column 26.
  // Its 53 blanks reach column 78, just inside the frame.
  ExpectText(CONFIGSCREEN, 26, 7, std::string(53, ' '), 0x21);
  ExpectText(CONFIGSCREEN, 2, 6, std::string(77, ' '), 0x21);

  for (int n = 0; n < 4; ++n) {
    // The four ports are 18 columns apart, at 6, 24, 42 and 60.
    int col = 6 + 18 * n;
    ExpectCells(CONFIGSCREEN, {{col, 12, '[', 0x54},
                               {col + 1, 12, static_cast<uint8_t>('1' + n), 0x5C},
                               {col + 2, 12, ']', 0x54},
                               {col + 3, 12, ':', 0x5E},
                               {col + 4, 12, ' ', 0x5A},
                               {col + 5, 12, ' ', 0x5A}});
  }
  ExpectText(CONFIGSCREEN, 36, 11, "COM PORTS", 0x5F);
  ExpectText(CONFIGSCREEN, 31, 15, "TOGGLEABLE DEFAULTS", 0x3F);
  // The title takes columns 36 to 44, and the border line must go on right next to it, with no
  // blank between.
  EXPECT_EQ(At(CONFIGSCREEN, 35, 11)[0], 0xCD);
  EXPECT_EQ(At(CONFIGSCREEN, 45, 11)[0], 0xCD);

  struct Label {
    int col, row;
    std::string text;
  };
  const Label toggles[] = {
      {2, 16, "[D] Quiet Mode      :"}, {28, 16, "[H] Strip High ASCII:"}, {55, 16, "[L] DOS File Size:"},
      {2, 17, "[E] Verbose Listings:"}, {28, 17, "[I] File Existance  :"}, {55, 17, "[M] FILES.BBS    :"},
      {2, 18, "[F] More Information:"}, {28, 18, "[J] File Sharing    :"}, {55, 18, "[N] Extended Desc:"},
      {2, 19, "[G] GIF Resolutions :"}, {28, 19, "[K] WWIV Color Codes:"}, {55, 19, "[O] Write to Log :"},
  };
  for (const Label& l : toggles) ExpectKeyLabel(CONFIGSCREEN, l.col, l.row, l.text, 0x31, 0x3B, 0x35);

  const Label commands[] = {
      {5, 23, "[*] Quit & Save"}, {23, 23, "[-] Quit & No Save"}, {44, 23, "[!] Load Defaults"}, {64, 23, "[/] INC Maker"}};
  for (const Label& l : commands) ExpectKeyLabel(CONFIGSCREEN, l.col, l.row, l.text, 0x42, 0x4A, 0x43);
  // Three dividers between the four cells, each joined to the frame above and below.
  std::vector<int> tees, bars, bottoms;
  // Columns 2 and 79 are left out because they hold the box's own corners and sides, not dividers.
  for (int col = 3; col <= 78; ++col) {
    if (At(CONFIGSCREEN, col, 22)[0] == 0xCB) tees.push_back(col);
    if (At(CONFIGSCREEN, col, 23)[0] == 0xBA) bars.push_back(col);
    if (At(CONFIGSCREEN, col, 24)[0] == 0xCA) bottoms.push_back(col);
  }
  // The checks below index tees up to 2, so a wrong count has to end the test here.
  ASSERT_EQ(tees.size(), 3u);
  EXPECT_EQ(bars, tees);
  EXPECT_EQ(bottoms, tees);
  // Each divider must stand clear of the labels: the first one ends at column 19 and the next
  // starts at 23, which leaves 20 to 22.
  EXPECT_GT(tees[0], 19);
  EXPECT_LT(tees[0], 23);
  EXPECT_GT(tees[1], 40);
  EXPECT_LT(tees[1], 44);
  EXPECT_GT(tees[2], 60);
  EXPECT_LT(tees[2], 64);
}

TEST(EditorScreens, MakerScreen) {
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      // Rows 9 to 18 hold the box and are checked below; here only the empty rest of the screen
      // counts.
      if (row >= 9 && row <= 18) continue;
      // ASSERT stops at the first bad cell; a wrong image could otherwise report up to 1200 of
      // them.
      ASSERT_EQ(At(CONFIGSCREEN1, col, row)[0], ' ') << col << "," << row;
      ASSERT_EQ(At(CONFIGSCREEN1, col, row)[1] & 0x70, 0) << col << "," << row;
    }
  ExpectCells(CONFIGSCREEN1, {{1, 9, 0xC9, 0x1B},   {80, 9, 0xBB, 0x1B},  {1, 18, 0xC8, 0x1B}, {80, 18, 0xBC, 0x1B},
                              {1, 10, 0xBA, 0x1B},  {80, 17, 0xBA, 0x1B}, {1, 12, 0xCC, 0x1B}, {40, 12, 0xCD, 0x1B},
                              {80, 12, 0xB9, 0x1B}, {1, 15, 0xCC, 0x1B},  {80, 15, 0xB9, 0x1B}, {2, 11, ' ', 0x1B},
                              {40, 14, ' ', 0x1B},  {2, 17, ' ', 0x1B}});
  ExpectText(CONFIGSCREEN1, 3, 13, "DIRECTORY NAME:", 0x17);
  ExpectText(CONFIGSCREEN1, 3, 16, "DIRECTORY DESCRIPTION:", 0x17);

  const std::string line = "Press Y to accept, N to skip, or A to choose all the rest, Q to quit";
  const std::map<char, uint8_t> keys = {{'Y', 0x1A}, {'N', 0x1C}, {'A', 0x1E}, {'Q', 0x1D}};
  // A key letter stands alone; it and the blank after it have the key's colour.
  auto key_at = [&](size_t k) {
    // A blank is required on both sides, or the start of the line in front, so a capital inside a
    // word would not count as a key. The size is tested before line[k + 1] is read.
    return keys.count(line[k]) && k + 1 < line.size() && line[k + 1] == ' ' && (k == 0 || line[k - 1] == ' ');
  };
  for (size_t i = 0; i < line.size(); ++i) {
    uint8_t attr = 0x12;
    if (key_at(i)) attr = keys.at(line[i]);
    // Carries the key's colour over to the blank after it: Y is at index 6, so indexes 6 and 7 are
    // both 1Ah, at columns 13 and 14.
    if (i > 0 && key_at(i - 1)) attr = keys.at(line[i - 1]);
    const uint8_t* p = At(CONFIGSCREEN1, 7 + static_cast<int>(i), 10);
    EXPECT_EQ(p[0], static_cast<uint8_t>(line[i])) << i;
    EXPECT_EQ(p[1], attr) << i << " '" << line[i] << "'";
  }
}

TEST(EditorScreens, DisplayScreenNumbers) {
  platform::Console& con = platform::TheConsole();
  con.SetForeground(7);  // the attribute 07h
  con.SetBackground(0);
  const std::pair<uint8_t, const ScreenImageBytes*> shown[] = {
      {0, &CONFIGSCREEN1}, {1, &CONFIGSCREEN}, {2, &ERRORSCREEN}};
  for (auto [number, image] : shown) {
    // Fills the screen with a character and colour that stand for "not drawn", so a cell
    // DisplayScreen skips is found and cannot pass as left over from the screen before.
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col) con.PutCell(col, row, '#', 0x47);
    DisplayScreen(kEditorScreens, number);
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col) {
        // Both coordinates count from 0 here, as the console's do, so At with its 1-based places
        // is not used.
        const uint8_t* p = image->data() + (row * 80 + col) * 2;
        ASSERT_EQ(con.screen().At(col, row).ch, p[0]) << int{number} << ": " << col << "," << row;
        ASSERT_EQ(con.screen().At(col, row).attr, p[1]) << int{number} << ": " << col << "," << row;
      }
  }
  for (uint8_t number : {3, 4, 200}) {
    // A real screen is shown first. If an unknown number simply did nothing, the form would still
    // be there and the blank check would fail.
    DisplayScreen(kEditorScreens, 1);
    DisplayScreen(kEditorScreens, number);
    // Numbers past the three stored screens must leave every row blank. Only the characters are
    // compared here, not the colours.
    for (int row = 0; row < 25; ++row) ASSERT_EQ(con.screen().RowBytes(row), std::string(80, ' ')) << row;
  }
}

}  // namespace
