// Code page 437 glyphs as Unicode, for drawing the screen model and for text meant for UTF-8 viewers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

char32_t Cp437ToUnicode(uint8_t byte);       // every byte has a glyph, 01h-1Fh included
void AppendUtf8(std::string& out, char32_t c);
std::string Cp437ToUtf8(std::string_view bytes);
// The CP437 byte whose glyph is `c` (for a typed character); -1 when there is none.
int Cp437FromUnicode(char32_t c);

}  // namespace platform
