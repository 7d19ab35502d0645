// Text of the HTML and JSON file lists: CP437 bytes as escaped UTF-8, plain file names, the colour
// codes of a description, ISO dates.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/out_file.h"

// The stored 12-character name as NAME.EXT: its blanks removed, and the dot of a name without an
// extension ("README  .   " gives README).
std::string PlainFileName(std::string_view stored);

// CP437 text appended as UTF-8 (each byte its glyph, 01h-1Fh included): inside a JSON string
// (quotes not added), or as HTML text or an attribute value in double quotes.
void AppendJsonText(std::string& out, std::string_view cp437);
void AppendHtmlText(std::string& out, std::string_view cp437);

// A number in decimal.
void AppendNumber(std::string& out, uint64_t n);

// Text made in memory: a growing buffer, kept from one use to the next for its room.
class ListBuffer {
 public:
  std::string_view text() const { return {bytes_.get(), used_}; }
  void clear() { used_ = 0; }
  char* Room(size_t n);  // at least n bytes after the text
  void Wrote(size_t k) { used_ += k; }

 private:
  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
  size_t used_ = 0;
};

// Text written in place into a list file's buffer (or a ListBuffer), each piece converted or escaped as it goes in:
// no temporary strings. What was written is kept in the file's buffer when it goes.
class ListOut {
 public:
  explicit ListOut(dosfs::OutFile& out) : file_(&out) {}
  explicit ListOut(ListBuffer& out) : buffer_(&out) {}
  ~ListOut() { Done(); }
  ListOut(const ListOut&) = delete;
  ListOut& operator=(const ListOut&) = delete;

  void Literal(std::string_view text);
  void Char(char c) {
    Need(1);
    *at_++ = c;
  }
  // CP437 text as UTF-8, escaped for HTML text and attribute values, or inside a JSON string.
  void Html(std::string_view cp437);
  void Json(std::string_view cp437);
  void HtmlByte(unsigned char b);
  void JsonByte(unsigned char b);
  void Number(uint64_t n);
  // The stored 12-character name as PlainFileName gives it, escaped for HTML or JSON.
  void HtmlFileName(std::string_view stored);
  void JsonFileName(std::string_view stored);
  // A daten's local date as IsoDate gives it.
  void Date(uint32_t daten);
  // What was written goes to the file's buffer now (before a Write or Commit on the file).
  void Done();

 private:
  static constexpr size_t kRoom = 64 * 1024;  // asked of the file's buffer at a time
  static constexpr size_t kSlack = 8;         // an escape is copied as 8 bytes, its length kept
  void Need(size_t n) {
    if (static_cast<size_t>(end_ - at_) < n) More();
  }
  void More();
  dosfs::OutFile* file_ = nullptr;
  ListBuffer* buffer_ = nullptr;
  char* start_ = nullptr;
  char* at_ = nullptr;
  char* end_ = nullptr;
};

// A description cleaned as the report's entry cleans it: each WWIV colour code (03h and the byte
// after it) reported to colour(code) and left out, with /H control and high bytes as blanks, else
// CR and LF dropped; every byte kept goes to text(byte).
template <class Colour, class Text>
void WalkDescription(std::string_view d, bool high_ascii, Colour colour, Text text) {
  for (size_t i = 0; i < d.size(); ++i) {
    auto b = static_cast<unsigned char>(d[i]);
    if (b == 0x03) {
      if (i + 1 < d.size()) colour(d[++i]);
    } else if (high_ascii) {
      text(b < 0x20 || b >= 0x7F ? ' ' : d[i]);
    } else if (b != '\r' && b != '\n') {
      text(d[i]);
    }
  }
}

// The PC colour (1-15) a WWIV colour code's character gives on the lister's screen: the letters A to
// O in either case. 0 for the others: the digits pick the caller's own colours, which a list read
// outside the BBS does not know.
int ColourOfCode(char code);

// Local time as ISO 8601: the date of a daten, and a moment with its offset from UTC.
std::string IsoDate(uint32_t daten);
std::string IsoDateTime(int64_t seconds);
