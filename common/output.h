// Text on the local screen: formatted text with in-text colour bytes, direct writes in one attribute,
// blocks, the faded banner and centring.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Formatted text at column X, row Y (1-based) through the console; 03h/05h pairs set the colours and
// take no cell. Afterwards the background is black.
void print(int X, int Y, const char* format, ...) __attribute__((format(printf, 3, 4)));
void PrintText(int X, int Y, std::string_view text);  // the same for a text already made
// A value in a field of `width` cells at column X, row Y: the field is blanked in `colours` first, then
// the value is printed after `colours` and cut where the field ends, so nothing of an earlier, longer
// value stays and nothing runs past the field.
void PrintField(int X, int Y, std::string_view colours, std::string_view value, int width);
// Formatted text in one attribute straight into the screen, at 1-based column and row.
void crlt(uint8_t color, int column, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));
// The same at 0-based x, y; control bytes show as their glyphs; cursor and console state untouched.
void direct_write(uint8_t attr, int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
void DirectText(uint8_t attr, int x, int y, std::string_view text);
// Start column of a centred text: (Width - visible length) / 2, colour pairs not counted.
int center(std::string_view s, int width);
void Banner(std::string_view text, int line);
void Cover_Up(int16_t X, int16_t Y, int16_t Length, int16_t Color);
