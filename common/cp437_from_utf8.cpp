// UTF-8 to CP437: the code page's upper half looked up from the platform's glyph table.
#include "common/cp437_from_utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "platform/cp437.h"

namespace {

// (code point, byte) for bytes 80h-FFh, sorted by code point.
using UpperHalf = std::array<std::pair<char32_t, uint8_t>, 128>;

const UpperHalf& Table() {
  static const UpperHalf table = [] {
    UpperHalf t{};
    for (int b = 0x80; b <= 0xFF; ++b)
      t[static_cast<size_t>(b - 0x80)] = {platform::Cp437ToUnicode(static_cast<uint8_t>(b)), static_cast<uint8_t>(b)};
    std::sort(t.begin(), t.end());
    return t;
  }();
  return table;
}

char ToByte(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  const UpperHalf& t = Table();
  auto it = std::lower_bound(t.begin(), t.end(), std::pair<char32_t, uint8_t>{c, 0});
  if (it != t.end() && it->first == c) return static_cast<char>(it->second);
  return '?';
}

// The next character of s from *i on, or U+FFFD for a byte that does not start a well-formed one
// (that byte alone is taken).
char32_t NextChar(std::string_view s, size_t* i) {
  const auto at = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t b = at(*i);
  size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || *i + len > s.size()) {
    ++*i;
    return 0xFFFD;
  }
  char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (size_t k = 1; k < len; ++k) {
    if ((at(*i + k) & 0xC0) != 0x80) {
      ++*i;
      return 0xFFFD;
    }
    c = (c << 6) | (at(*i + k) & 0x3F);
  }
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++*i;
    return 0xFFFD;
  }
  *i += len;
  return c;
}

}  // namespace

std::string Utf8ToCp437(std::string_view utf8, size_t max_chars) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size() && out.size() < max_chars) {
    const char32_t c = NextChar(utf8, &i);
    if (c == 0) break;
    out += ToByte(c);
  }
  return out;
}
