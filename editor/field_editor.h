// The field editor: one line of text edited in place on the screen, and hexadecimal input.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Edits a field of `maxlen` cells (at most 80) at the cursor, starting from `s1`, until Enter (or the
// end of input); typed letters are upper-cased unless `low` is set. Returns the length of `*s`.
uint8_t Input(std::string* s, std::string_view s1, uint8_t maxlen, uint8_t low, uint8_t Color);
// Hexadecimal digits in either case; 0 for an empty text or one with any other character.
int32_t HexToLong(std::string_view HexString);
