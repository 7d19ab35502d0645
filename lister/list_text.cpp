// Text of the file lists: the CP437 glyphs in UTF-8 with each list's escaping, names, colours, dates.
#include "lister/list_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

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

// Each byte's text in a list, at most six bytes ("&quot;"): the escape routines above applied to the
// byte alone, so that text converted a byte at a time through the table is the same.
struct Escape {
  char bytes[7];
  uint8_t size;
};
static_assert(sizeof(Escape) == 8);

template <class Append>
std::array<Escape, 256> EscapeTable(Append append) {
  std::array<Escape, 256> t{};
  for (int b = 0; b < 256; ++b) {
    std::string text;
    const char c = static_cast<char>(b);
    append(text, std::string_view(&c, 1));
    t[b].size = static_cast<uint8_t>(std::min<size_t>(text.size(), sizeof t[b].bytes));
    std::memcpy(t[b].bytes, text.data(), t[b].size);
  }
  return t;
}

const std::array<Escape, 256>& HtmlTable() {
  static const std::array<Escape, 256> table = EscapeTable(AppendHtmlText);
  return table;
}
const std::array<Escape, 256>& JsonTable() {
  static const std::array<Escape, 256> table = EscapeTable(AppendJsonText);
  return table;
}

constexpr size_t kWidestEscape = 6;

// Bytes converted through a table into room for them (kWidestEscape each and 8 to spare).
inline char* PutEscaped(char* p, const unsigned char* from, size_t n, const std::array<Escape, 256>& table) {
  for (size_t i = 0; i < n; ++i) {
    const Escape& e = table[from[i]];
    std::memcpy(p, &e, sizeof e);
    p += e.size;
  }
  return p;
}

// Eight bytes at a time: whether all are printable ASCII (20h-7Eh) other than the list's special
// ones, and so stand for themselves in either list.
constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;
constexpr uint64_t HasZeroByte(uint64_t v) { return (v - kOnes) & ~v & kHighs; }
constexpr uint64_t HasByte(uint64_t v, unsigned char b) { return HasZeroByte(v ^ (kOnes * b)); }

template <unsigned char... Special>
constexpr bool AllPlain(uint64_t v) {
  const uint64_t below_blank = (v - kOnes * 0x20) & ~v & kHighs;  // with no high byte, exactly the bytes < 20h
  return !((v & kHighs) | below_blank | HasByte(v, 0x7F) | (HasByte(v, Special) | ...));
}

// PutEscaped, with runs of plain bytes copied eight at a time.
template <unsigned char... Special>
char* PutText(char* p, const unsigned char* from, size_t n, const std::array<Escape, 256>& table) {
  size_t i = 0;
  while (i < n) {
    uint64_t v;
    if (n - i >= sizeof v) {
      std::memcpy(&v, from + i, sizeof v);
      if (AllPlain<Special...>(v)) {
        std::memcpy(p, &v, sizeof v);
        p += sizeof v;
        i += sizeof v;
        continue;
      }
    }
    const Escape& e = table[from[i++]];
    std::memcpy(p, &e, sizeof e);
    p += e.size;
  }
  return p;
}

// The ten characters of a daten's local date, YYYY-MM-DD.
void PutIsoDate(char* p, uint32_t daten) {
  const platform::CalendarTime t = platform::ToLocal(daten);
  auto put = [](char* at, int value, int digits) {
    for (int i = digits - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
  };
  put(p, t.year, 4);  // a daten's year has four digits
  p[4] = '-';
  put(p + 5, t.month, 2);
  p[7] = '-';
  put(p + 8, t.day, 2);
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
  char date[10];
  PutIsoDate(date, daten);
  return std::string(date, sizeof date);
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

char* ListBuffer::Room(size_t n) {
  if (size_ - used_ < n) {
    const size_t size = std::max(size_ * 2, used_ + n);
    std::unique_ptr<char[]> bytes(new char[size]);
    if (used_) std::memcpy(bytes.get(), bytes_.get(), used_);
    bytes_ = std::move(bytes);
    size_ = size;
  }
  return bytes_.get() + used_;
}

void ListOut::More() {
  Done();
  start_ = at_ = file_ ? file_->Room(kRoom) : buffer_->Room(kRoom);
  end_ = start_ + kRoom;
}

void ListOut::Done() {
  if (at_ != start_) {
    const auto n = static_cast<size_t>(at_ - start_);
    if (file_)
      file_->Wrote(n);
    else
      buffer_->Wrote(n);
  }
  start_ = at_ = end_ = nullptr;
}

void ListOut::Literal(std::string_view text) {
  while (!text.empty()) {
    const size_t n = std::min(text.size(), kRoom);
    Need(n);
    std::memcpy(at_, text.data(), n);
    at_ += n;
    text.remove_prefix(n);
  }
}

namespace {
constexpr size_t kPiece = 4096;  // text bytes converted per check of the room
}

void ListOut::Html(std::string_view cp437) {
  const auto* from = reinterpret_cast<const unsigned char*>(cp437.data());
  for (size_t left = cp437.size(); left;) {
    const size_t n = std::min(left, kPiece);
    Need(n * kWidestEscape + kSlack);
    at_ = PutText<'&', '<', '>', '"'>(at_, from, n, HtmlTable());
    from += n;
    left -= n;
  }
}

void ListOut::Json(std::string_view cp437) {
  const auto* from = reinterpret_cast<const unsigned char*>(cp437.data());
  for (size_t left = cp437.size(); left;) {
    const size_t n = std::min(left, kPiece);
    Need(n * kWidestEscape + kSlack);
    at_ = PutText<'"', '\\'>(at_, from, n, JsonTable());
    from += n;
    left -= n;
  }
}

void ListOut::HtmlByte(unsigned char b) {
  Need(kSlack);
  at_ = PutEscaped(at_, &b, 1, HtmlTable());
}

void ListOut::JsonByte(unsigned char b) {
  Need(kSlack);
  at_ = PutEscaped(at_, &b, 1, JsonTable());
}

void ListOut::Number(uint64_t n) {
  Need(24);
  at_ = std::to_chars(at_, at_ + 24, n).ptr;
}

namespace {

// PlainFileName's name, each kept byte through the table.
char* PutFileName(char* p, std::string_view stored, const std::array<Escape, 256>& table) {
  bool dot_last = false;
  for (char c : stored) {
    if (c == ' ') continue;
    const auto b = static_cast<unsigned char>(c);
    p = PutEscaped(p, &b, 1, table);
    dot_last = c == '.';
  }
  return dot_last ? p - 1 : p;  // a dot is one byte in either list
}

}  // namespace

void ListOut::HtmlFileName(std::string_view stored) {
  if (stored.size() > kPiece) return Html(PlainFileName(stored));
  Need(stored.size() * kWidestEscape + kSlack);
  at_ = PutFileName(at_, stored, HtmlTable());
}

void ListOut::JsonFileName(std::string_view stored) {
  if (stored.size() > kPiece) return Json(PlainFileName(stored));
  Need(stored.size() * kWidestEscape + kSlack);
  at_ = PutFileName(at_, stored, JsonTable());
}

void ListOut::Date(uint32_t daten) {
  Need(10);
  PutIsoDate(at_, daten);
  at_ += 10;
}
