// Text of the file lists: the CP437 glyphs in UTF-8 with each list's escaping, names, colours, dates.
#include "lister/list_text.h"

#include <array>
#include <charconv>

#include "platform/clock.h"
#include "platform/cp437.h"

namespace {

// Each CP437 byte's UTF-8 text (at most three bytes: every glyph is in the basic plane).
struct Glyph {
  uint8_t size;
  char bytes[3];
};

const std::array<Glyph, 256>& Glyphs() {
  static const std::array<Glyph, 256> table = [] {
    std::array<Glyph, 256> t{};
    for (int b = 0; b < 256; ++b) {
      std::string utf8;
      platform::AppendUtf8(utf8, platform::Cp437ToUnicode(static_cast<uint8_t>(b)));
      t[b].size = static_cast<uint8_t>(utf8.size());
      for (size_t i = 0; i < utf8.size() && i < 3; ++i) t[b].bytes[i] = utf8[i];
    }
    return t;
  }();
  return table;
}

void AppendGlyph(std::string& out, unsigned char b) {
  const Glyph& g = Glyphs()[b];
  out.append(g.bytes, g.size);
}

// Printable ASCII but the bytes each list escapes: copied as they stand, a run at a time.
struct PlainBytes {
  explicit PlainBytes(std::string_view special) {
    for (int b = 0x20; b < 0x7F; ++b) plain[b] = special.find(static_cast<char>(b)) == std::string_view::npos;
  }
  bool plain[256] = {};
};

// Appends the text, its plain runs whole and each other byte through escape(out, byte).
template <class Escape>
void AppendEscaped(std::string& out, std::string_view text, const PlainBytes& plain, Escape escape) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* run = p;
    while (p < end && plain.plain[static_cast<unsigned char>(*p)]) ++p;
    out.append(run, static_cast<size_t>(p - run));
    if (p == end) break;
    escape(out, static_cast<unsigned char>(*p++));
  }
}

}  // namespace

std::string PlainFileName(std::string_view stored) {
  std::string name(stored.size(), ' ');
  size_t n = 0;
  for (char c : stored)
    if (c != ' ') name[n++] = c;
  if (n && name[n - 1] == '.') --n;
  name.resize(n);
  return name;
}

void AppendJsonText(std::string& out, std::string_view cp437) {
  static const PlainBytes plain("\"\\");
  AppendEscaped(out, cp437, plain, [](std::string& o, unsigned char b) {
    if (b == '"' || b == '\\') {
      o += '\\';
      o += static_cast<char>(b);
    } else {
      AppendGlyph(o, b);  // no byte gives a control character
    }
  });
}

void AppendHtmlText(std::string& out, std::string_view cp437) {
  static const PlainBytes plain("&<>\"");
  AppendEscaped(out, cp437, plain, [](std::string& o, unsigned char b) {
    switch (b) {
      case '&': o += "&amp;"; break;
      case '<': o += "&lt;"; break;
      case '>': o += "&gt;"; break;
      case '"': o += "&quot;"; break;
      default: AppendGlyph(o, b);
    }
  });
}

void AppendNumber(std::string& out, uint64_t n) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, static_cast<size_t>(r.ptr - digits));
}

int ColourOfCode(char code) {
  char up = code >= 'a' && code <= 'z' ? static_cast<char>(code - 'a' + 'A') : code;
  return up >= 'A' && up <= 'O' ? up - 'A' + 1 : 0;
}

std::string IsoDate(uint32_t daten) {
  const platform::CalendarTime t = platform::ToLocal(daten);
  char date[16];
  char* p = date + sizeof date;
  auto put = [&p](int value, int digits) {
    for (int i = 0; i < digits; ++i, value /= 10) *--p = static_cast<char>('0' + value % 10);
  };
  put(t.day, 2);
  *--p = '-';
  put(t.month, 2);
  *--p = '-';
  put(t.year, 4);  // a daten's year has four digits
  return std::string(p, static_cast<size_t>(date + sizeof date - p));
}

std::string IsoDateTime(int64_t seconds) {
  std::string s = platform::FormatLocal("%Y-%m-%dT%H:%M:%S%z", seconds);
  // strftime gives the offset as +hhmm; ISO 8601's extended form, as the rest of the text, is +hh:mm.
  if (s.size() >= 5) {
    char sign = s[s.size() - 5];
    if (sign == '+' || sign == '-') s.insert(s.size() - 2, 1, ':');
  }
  return s;
}
