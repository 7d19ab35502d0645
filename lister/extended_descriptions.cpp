// The extended description of a listed file, as lines under its entry.
#include "lister/extended_descriptions.h"

#include <cstring>

#include "common/strings.h"

namespace {
constexpr size_t kExtLineLimit = 80;

// One line of at most 80 characters as it is collected, and what is written of it: the characters
// before its first NUL, without colour codes (a code and the character after it), and with /H
// control and high characters as blanks.
class ExtLine {
 public:
  explicit ExtLine(bool high_ascii) : high_ascii_(high_ascii) {}
  bool full() const { return collected_ == kExtLineLimit; }
  void Add(char c) {
    ++collected_;
    if (cut_) return;
    if (c == '\0') {
      cut_ = true;
    } else if (operand_) {
      operand_ = false;
    } else if (c == kColorByte) {
      operand_ = true;
    } else {
      auto b = static_cast<unsigned char>(c);
      kept_[kept_n_++] = high_ascii_ && (b < 0x20 || b >= 0x7F) ? ' ' : c;
    }
  }
  // Characters from 10h up that are not /H's to change: copied a run at a time.
  void AddOrdinary(const char* p, size_t n, ReportWriter& writer) {
    while (n > 0) {
      if (full()) WriteAndClear(writer);
      size_t take = n < kExtLineLimit - collected_ ? n : kExtLineLimit - collected_;
      collected_ += take;
      if (!cut_) {
        size_t skip = operand_ ? 1 : 0;
        operand_ = false;
        std::memcpy(kept_ + kept_n_, p + skip, take - skip);
        kept_n_ += take - skip;
      }
      p += take;
      n -= take;
    }
  }
  void WriteAndClear(ReportWriter& writer) {
    writer.WriteExtendedLine(std::string_view(kept_, kept_n_));
    collected_ = kept_n_ = 0;
    cut_ = operand_ = false;
  }

 private:
  const bool high_ascii_;
  size_t collected_ = 0;
  char kept_[kExtLineLimit];
  size_t kept_n_ = 0;
  bool cut_ = false;      // a NUL was collected
  bool operand_ = false;  // the next character is a colour code's
};
}  // namespace

void AddExtended(ReportWriter& writer, const std::string& fn, ExtIndex* ext) {
  if (!ext) return;
  ExtIndex::Entry entry;
  if (!ext->Find(fn, &entry) || entry.len < 1) return;
  std::string_view text = ext->ReadText(entry.text_offset, static_cast<size_t>(entry.len - 1));
  // Lines end at CR; LF is dropped wherever it stands; a line over 80 characters goes on as a
  // further line; text after the last CR is not written.
  const bool high_ascii = writer.options().INI.HighASCII;
  ExtLine line(high_ascii);
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    if (!high_ascii) {
      const char* q = FindLowControl(p, end);
      line.AddOrdinary(p, static_cast<size_t>(q - p), writer);
      if ((p = q) == end) break;
    }
    char c = *p++;
    if (c == '\r') {
      line.WriteAndClear(writer);
    } else if (c != '\n') {
      if (line.full()) line.WriteAndClear(writer);
      line.Add(c);
    }
  }
}
