// A small compile-time drawing layer for the stored 80x25 screen images: cells, texts, boxes with
// their dividers, and shadows.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/console.h"

// Character then attribute for each of the 80x25 cells, row by row from the top left.
using ScreenImageBytes = std::array<uint8_t, platform::Screen::kImageBytes>;

namespace screendraw {

constexpr int kCols = platform::Screen::kCols;
constexpr int kRows = platform::Screen::kRows;

// The CP437 line characters of one box style. The tees join a divider to the frame: left and right
// for a row across the box, top and bottom for a column down it.
struct Frame {
  uint8_t top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
  uint8_t left_tee, right_tee, top_tee, bottom_tee;
};
constexpr Frame kDouble{0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC, 0xCC, 0xB9, 0xCB, 0xCA};
constexpr Frame kSingle{0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9, 0xC3, 0xB4, 0xC2, 0xC1};
// Double horizontal lines, single vertical ones.
constexpr Frame kDoubleTopBottom{0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE, 0xC6, 0xB5, 0xD1, 0xCF};

constexpr uint8_t kShadowAttr = 0x08;
constexpr uint8_t kFullBlock = 0xDB;
constexpr uint8_t kUpperHalf = 0xDF;

// An image under construction; columns and rows are 1-based. Drawing off the screen is a
// compile-time error, since the images are only ever built in constant evaluation.
class Canvas {
 public:
  constexpr explicit Canvas(uint8_t attr) { Fill(1, 1, kCols, kRows, ' ', attr); }

  constexpr void Put(int col, int row, uint8_t ch, uint8_t attr) {
    if (col < 1 || col > kCols || row < 1 || row > kRows) throw "cell off the screen";
    size_t i = static_cast<size_t>(((row - 1) * kCols + (col - 1)) * 2);
    bytes_[i] = ch;
    bytes_[i + 1] = attr;
  }

  constexpr void Fill(int left, int top, int right, int bottom, uint8_t ch, uint8_t attr) {
    for (int row = top; row <= bottom; ++row)
      for (int col = left; col <= right; ++col) Put(col, row, ch, attr);
  }

  constexpr void Text(int col, int row, std::string_view text, uint8_t attr) {
    for (char c : text) Put(col++, row, static_cast<uint8_t>(c), attr);
  }

  // Frame on the outer cells, the inside filled with spaces.
  constexpr void Box(int left, int top, int right, int bottom, const Frame& f, uint8_t frame_attr,
                     uint8_t inside_attr) {
    Fill(left + 1, top + 1, right - 1, bottom - 1, ' ', inside_attr);
    Fill(left + 1, top, right - 1, top, f.horizontal, frame_attr);
    Fill(left + 1, bottom, right - 1, bottom, f.horizontal, frame_attr);
    Fill(left, top + 1, left, bottom - 1, f.vertical, frame_attr);
    Fill(right, top + 1, right, bottom - 1, f.vertical, frame_attr);
    Put(left, top, f.top_left, frame_attr);
    Put(right, top, f.top_right, frame_attr);
    Put(left, bottom, f.bottom_left, frame_attr);
    Put(right, bottom, f.bottom_right, frame_attr);
  }

  // A line across a box from its left frame to its right frame, joined to both.
  constexpr void Divider(int left, int right, int row, const Frame& f, uint8_t attr) {
    Fill(left + 1, row, right - 1, row, f.horizontal, attr);
    Put(left, row, f.left_tee, attr);
    Put(right, row, f.right_tee, attr);
  }

  // A line down a box from its top frame to its bottom frame, joined to both.
  constexpr void ColumnDivider(int col, int top, int bottom, const Frame& f, uint8_t attr) {
    Fill(col, top + 1, col, bottom - 1, f.vertical, attr);
    Put(col, top, f.top_tee, attr);
    Put(col, bottom, f.bottom_tee, attr);
  }

  // Blocks right of the box below its first row, half blocks under it shifted two columns.
  constexpr void Shadow(int left, int top, int right, int bottom) {
    Fill(right + 1, top + 1, right + 1, bottom, kFullBlock, kShadowAttr);
    Fill(left + 2, bottom + 1, right + 1, bottom + 1, kUpperHalf, kShadowAttr);
  }

  constexpr ScreenImageBytes Bytes() const { return bytes_; }

 private:
  ScreenImageBytes bytes_{};
};

}  // namespace screendraw
