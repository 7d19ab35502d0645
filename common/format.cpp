// printf-style formatting into std::string.
#include "common/format.h"

#include <cstdio>

// Formats in at most two passes: first into a stack buffer, then, only when the result does not
// fit, into a string sized from the length the first pass reported.
std::string VFormat(const char* format, va_list args) {
  char small[512];
  va_list copy;
  // vsnprintf uses up the list it is given; the copy keeps args fresh for a second pass.
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = VFormat(format, args);
  va_end(args);
  return s;
}

std::string FormatCut(size_t limit, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = VFormat(format, args);
  va_end(args);
  if (s.size() > limit) s.resize(limit);
  return s;
}
