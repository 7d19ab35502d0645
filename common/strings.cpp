// String helpers.
#include "common/strings.h"

#include <algorithm>

namespace {
// Cleans and shortens text, returning new strings cut to 160 characters, or to 80 in
// StripExtension; CenterText and ShortenString set their own lengths. CString instead returns a
// view into its argument, valid only as long as that text.
constexpr size_t kCopyLimit = 160;
constexpr size_t kLineLimit = 80;

std::string Cut(std::string s, size_t limit) {
  if (s.size() > limit) s.resize(limit);
  return s;
}
}  // namespace

std::string_view CString(std::string_view s) {
  size_t nul = s.find('\0');
  return nul == std::string_view::npos ? s : s.substr(0, nul);
}

std::string CenterText(std::string_view s) {
  size_t n = StripColor(s).size();
  // Ten visible characters get 35 blanks; from 80 up there are none, and the test keeps the
  // unsigned subtraction from wrapping.
  size_t pad = n / 2 < 40 ? 40 - n / 2 : 0;
  std::string out(pad, ' ');
  out += s;
  return out;
}

std::string ShortenString(std::string_view s, uint8_t max_length) {
  size_t keep = max_length >= 3 ? max_length - 3u : 0u;
  // A max_length of 20 keeps 17: 16 characters return whole, 17 or more become 17 plus the two
  // marker characters.
  if (s.size() < keep) return std::string(s);
  std::string out(s.substr(0, keep));
  out += static_cast<char>(0xAF);
  out += '>';
  return out;
}

std::string StripNewline(std::string_view s) {
  if (std::none_of(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; }))
    return Cut(std::string(s), kCopyLimit);
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '\r' && c != '\n') out += c;
  return Cut(std::move(out), kCopyLimit);
}

std::string StripSpace(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != ' ') out += c;
  return Cut(std::move(out), kCopyLimit);
}

std::string StripColor(std::string_view s) {
  if (s.find(kColorByte) == std::string_view::npos) return Cut(std::string(s), kCopyLimit);
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == kColorByte) {
      // Steps over the colour's code byte; a 03h at the very end simply ends the loop.
      ++i;
      continue;
    }
    out += s[i];
  }
  return Cut(std::move(out), kCopyLimit);
}

std::string StripExtension(std::string_view s) {
  return Cut(std::string(s.substr(0, s.find('.'))), kLineLimit);
}
