// ERRORSCREEN: five outlined capital letters built of single-line box characters.
#include "common/error_screen.h"

namespace {

using screendraw::Canvas;
using screendraw::kCols;
using screendraw::kRows;

// A letter as a union of rectangles whose edges run through cell centres (letter-local cell
// coordinates, corners inclusive). The outline of the union is drawn in single lines.
struct Rect {
  int x0, y0, x1, y1;
};

struct Letter {
  Rect parts[5];
};

constexpr int kLetterWidth = 10;
constexpr int kLetterHeight = 8;

constexpr Letter kE{{{0, 0, 2, 7}, {0, 0, 9, 1}, {0, 3, 7, 4}, {0, 6, 9, 7}, {}}};
constexpr Letter kR{{{0, 0, 2, 7}, {0, 0, 9, 1}, {7, 0, 9, 4}, {0, 3, 9, 4}, {6, 4, 8, 7}}};
constexpr Letter kO{{{0, 0, 2, 7}, {7, 0, 9, 7}, {0, 0, 9, 1}, {0, 6, 9, 7}, {}}};

// Whether the unit square whose top left corner is the centre of cell (x, y) is inside the letter.
constexpr bool Inside(const Letter& letter, int x, int y) {
  for (const Rect& r : letter.parts)
    if (r.x1 > r.x0 && r.x0 <= x && x + 1 <= r.x1 && r.y0 <= y && y + 1 <= r.y1) return true;
  return false;
}

// Each cell meets four unit squares; an edge of the outline leaves the cell toward a neighbour
// where the two squares beside that edge differ.
constexpr void DrawLetter(Canvas& c, int left, int top, const Letter& letter, uint8_t attr) {
  for (int y = 0; y < kLetterHeight; ++y)
    for (int x = 0; x < kLetterWidth; ++x) {
      bool nw = Inside(letter, x - 1, y - 1), ne = Inside(letter, x, y - 1);
      bool sw = Inside(letter, x - 1, y), se = Inside(letter, x, y);
      if (!nw && !ne && !sw && !se) continue;
      bool up = nw != ne, down = sw != se, west = nw != sw, east = ne != se;
      uint8_t ch = ' ';
      if (up && down && west && east) throw "outline crosses itself";
      if (up && down) ch = 0xB3;
      else if (west && east) ch = 0xC4;
      else if (down && east) ch = 0xDA;
      else if (down && west) ch = 0xBF;
      else if (up && east) ch = 0xC0;
      else if (up && west) ch = 0xD9;
      c.Put(left + x, top + y, ch, attr);
    }
}

consteval ScreenImageBytes BuildErrorScreen() {
  Canvas c(0x0E);
  c.Fill(1, 23, kCols, kRows, ' ', 0x0C);
  constexpr int left = 10, top = 7, right = 71, bottom = 14, gap = 2;
  c.Fill(left, top, right, bottom, ' ', 0x0F);
  const Letter* word[] = {&kE, &kR, &kR, &kO, &kR};
  constexpr int margin = (right - left + 1 - 5 * kLetterWidth - 4 * gap) / 2;
  int col = left + margin;
  for (const Letter* letter : word) {
    DrawLetter(c, col, top, *letter, 0x4E);
    col += kLetterWidth + gap;
  }
  return c.Bytes();
}

}  // namespace

constexpr ScreenImageBytes ERRORSCREEN = BuildErrorScreen();
