// Output primitives on the console's screen model.
#include "common/output.h"

#include <cctype>
#include <cstdarg>

#include "common/format.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {
// Puts text on the shared console in two ways. PrintText moves the cursor, uses the console's
// colours and obeys 03h and 05h pairs; print and PrintField end in it. DirectText sets cells in a
// given attribute without reading any byte as a command; direct_write, crlt and Banner end in it.
// These limits cut the text in bytes, so on the first way colour pairs use up part of the 160.
constexpr size_t kPrintLimit = 160;
constexpr size_t kDirectLimit = 80;
}  // namespace

// Only the background is reset at the end; a foreground set by the text stays in force for later
// output.
void PrintText(int X, int Y, std::string_view text) {
  platform::Console& con = platform::TheConsole();
  if (text.size() > kPrintLimit) text = text.substr(0, kPrintLimit);
  for (size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b == 0x03 || b == 0x05) {
      if (i + 1 >= text.size()) break;
      int operand = std::toupper(static_cast<unsigned char>(text[++i]));
      if (b == 0x03) {
        // 'N' (78) gives 14. An operand below 64 wraps and sets the high bit: '1' (49) gives F1h,
        // passed on as 81h.
        int value = (operand - 64) & 0xFF;
        con.SetForeground((value & 0x0F) | (value & 0x80));
      } else {
        con.SetBackground((operand - 48) & 7);
      }
      continue;
    }
    con.GotoXY(X, Y);
    con.PutChar(b);
    ++X;
  }
  con.SetBackground(0);
}

// Blanking and value are two PrintText calls that start with the same colours, so the blanks take
// the background the value starts with.
void PrintField(int X, int Y, std::string_view colours, std::string_view value, int width) {
  std::string text(colours);
  text.append(static_cast<size_t>(width > 0 ? width : 0), ' ');
  PrintText(X, Y, text);
  text.resize(colours.size());
  int cells = 0;
  for (size_t i = 0; i < value.size() && cells < width; ++i) {
    text += value[i];
    if (value[i] == 0x03 || value[i] == 0x05) {
      if (i + 1 < value.size()) text += value[++i];  // a colour pair takes no cell
    } else {
      ++cells;
    }
  }
  PrintText(X, Y, text);
}

void print(int X, int Y, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = VFormat(format, args);
  va_end(args);
  PrintText(X, Y, s);
}

void DirectText(uint8_t attr, int x, int y, std::string_view text) {
  if (text.size() > kDirectLimit) text = text.substr(0, kDirectLimit);
  platform::Console& con = platform::TheConsole();
  for (size_t i = 0; i < text.size(); ++i) con.PutCell(x + static_cast<int>(i), y, static_cast<uint8_t>(text[i]), attr);
}

void direct_write(uint8_t attr, int x, int y, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = VFormat(format, args);
  va_end(args);
  DirectText(attr, x, y, s);
}

void crlt(uint8_t color, int column, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = VFormat(format, args);
  va_end(args);
  DirectText(color, column - 1, line - 1, s);
}

// Each colour byte takes off 2, for itself and its operand: 6 bytes with one pair show 4 cells,
// and a width of 80 gives 38. A text wider than the width gives a negative column.
int center(std::string_view s, int width) {
  int visible = static_cast<int>(s.size());
  for (char c : s)
    if (c == 0x03 || c == 0x05) visible -= 2;
  return (width - visible) / 2;
}

void Banner(std::string_view text, int line) {
  // The width matches the text's parity so that the margin halves exactly: 4 characters in 80 give
  // 38, 5 in 79 give 37.
  int width = text.size() % 2 == 0 ? 80 : 79;
  int column = center(text, width);
  for (int c = 0; c < 16; ++c) {
    DirectText(static_cast<uint8_t>(c), column - 1, line - 1, text);
    if (!platform::NoDelay()) platform::TheConsole().Present();
    platform::CosmeticPauseMs(25);
  }
}

void Cover_Up(int16_t X, int16_t Y, int16_t Length, int16_t Color) {
  platform::Console& con = platform::TheConsole();
  if (Color > 128) Color = static_cast<int16_t>(Color - 128);
  // DBh is a solid block that shows only the foreground, so for an attribute above 15 the
  // background part is used as foreground: 1Fh gives 1.
  int fg = Color > 15 ? Color / 16 : Color;
  con.SetForeground(fg);
  con.GotoXY(X, Y);
  for (int i = 0; i < Length; ++i) con.PutChar(0xDB);
  con.GotoXY(X, Y);
  con.SetForeground(7);
}
