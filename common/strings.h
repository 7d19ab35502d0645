// String helpers that clean BBS text before it is shown or written.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

constexpr char kColorByte = 0x03;       // 03h c: foreground (WWIV colour code)
constexpr char kBackgroundByte = 0x05;  // 05h c: background

// 40 - n/2 blanks, n being the length without 03h pairs, then the text with its colour codes.
std::string CenterText(std::string_view s);
// The text, or its first MaxLength - 3 characters and 0xAF ">" when it is not shorter than that.
std::string ShortenString(std::string_view s, uint8_t max_length);
std::string StripNewline(std::string_view s);        // every CR and LF removed
std::string StripSpace(std::string_view s);
std::string StripColor(std::string_view s);  // 03h and its following byte removed
std::string StripExtension(std::string_view s);
// A C string ends at its first NUL.
std::string_view CString(std::string_view s);

// The first byte below 10h at or after p, or end. Colour codes, NUL, CR and LF are all below 10h, so
// text without such a byte needs no cleaning; read eight bytes at a time for the texts of every record.
inline const char* FindLowControl(const char* p, const char* end) {
  for (; end - p >= 8; p += 8) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    // A byte below 10h sets its top bit here; the lowest one set is exact.
    uint64_t low = (x - 0x1010101010101010ull) & ~x & 0x8080808080808080ull;
    if (low) {
      if constexpr (std::endian::native == std::endian::little) return p + (std::countr_zero(low) >> 3);
      return p + (std::countl_zero(low) >> 3);
    }
  }
  while (p < end && static_cast<unsigned char>(*p) >= 0x10) ++p;
  return p;
}
inline bool HasLowControl(std::string_view s) { return FindLowControl(s.data(), s.data() + s.size()) != s.data() + s.size(); }
