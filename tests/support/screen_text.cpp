// A stored 80x25 screen image as text: characters, colour letters and the colour key.
#include "tests/support/screen_text.h"

#include <cstdio>
#include <vector>

#include "platform/cp437.h"

namespace screentext {
namespace {

// Turns an image of two-byte cells into text in three parts: the characters, the colours as
// letters, then the key. Letters are handed out while the colour rows are written, so the key has
// to come last, when the list of attributes seen is complete.
constexpr int kCols = 80;
constexpr int kRows = 25;

constexpr const char* kColourNames[16] = {
    "black",     "blue",        "green",       "cyan",       "red",       "magenta",       "brown",  "light grey",
    "dark grey", "light blue",  "light green", "light cyan", "light red", "light magenta", "yellow", "white",
};

std::string RowNumber(int row) {
  char n[16];  // room for any int, as the compiler checks
  std::snprintf(n, sizeof n, "%02d ", row);
  return n;
}

std::string ColourName(uint8_t attr) {
  char hex[4];
  std::snprintf(hex, sizeof hex, "%02X", attr);
  // The low four bits pick the foreground, the next three the background and the top bit blinking,
  // so 9E reads "yellow on blue, blinking".
  std::string name = std::string(hex) + " " + kColourNames[attr & 0x0F] + " on " + kColourNames[(attr >> 4) & 0x07];
  if (attr & 0x80) name += ", blinking";
  return name;
}

}  // namespace

std::string Render(const std::string& name, const uint8_t* image) {
  std::string out = name + ": the characters of its 80 x 25 cells (code page 437), row by row\n";
  for (int row = 0; row < kRows; ++row) {
    out += RowNumber(row + 1);
    // A character sits at an even offset and its attribute one byte on: row 1, column 0 has them
    // at 160 and 161.
    for (int col = 0; col < kCols; ++col) platform::AppendUtf8(out, platform::Cp437ToUnicode(image[(row * kCols + col) * 2]));
    out += "\n";
  }
  // Letters in the order the colours first appear, row by row.
  std::vector<uint8_t> seen;
  auto letter = [&seen](uint8_t attr) {
    size_t i = 0;
    while (i < seen.size() && seen[i] != attr) ++i;
    if (i == seen.size()) seen.push_back(attr);
    // Index 0 gives A, 25 gives Z and 26 gives a. The key below repeats this sum and must stay in
    // step with it.
    return static_cast<char>(i < 26 ? 'A' + i : 'a' + (i - 26));
  };
  out += "\nIts colours, a letter a cell (the key below)\n";
  for (int row = 0; row < kRows; ++row) {
    out += RowNumber(row + 1);
    for (int col = 0; col < kCols; ++col) out += letter(image[(row * kCols + col) * 2 + 1]);
    out += "\n";
  }
  out += "\nKey: letter, attribute, foreground on background\n";
  for (size_t i = 0; i < seen.size(); ++i)
    out += std::string(1, static_cast<char>(i < 26 ? 'A' + i : 'a' + (i - 26))) + " " + ColourName(seen[i]) + "\n";
  return out;
}

}  // namespace screentext
