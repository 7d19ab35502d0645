// Extended descriptions: the .EXT index and the lines written under a listed file.
#include <cstring>

#include "common/strings.h"
#include "lister/ext_index.h"
#include "lister/run.h"
#include "platform/clock.h"

ExtIndex::Key ExtIndex::FieldKey(const char* p, size_t n, size_t* used) {
  char bytes[16] = {};
  size_t i = 0;
  for (; i < n && i < kNameBytes && p[i] != '\0'; ++i) bytes[i] = p[i];
  *used = i;
  Key key;
  std::memcpy(&key.lo, bytes, 8);
  std::memcpy(&key.hi, bytes + 8, 8);
  return key;
}

bool ExtIndex::MakeKey(std::string_view name, Key* key) {
  size_t used;
  *key = FieldKey(name.data(), name.size(), &used);
  return used == name.size();
}

ExtIndex::Slot& ExtIndex::SlotFor(const Key& key) {
  const size_t mask = slots_.size() - 1;
  // Every byte of the name reaches the low bits the mask keeps.
  uint64_t h = key.lo * 0x9E3779B97F4A7C15ull ^ key.hi * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  h ^= h >> 32;
  size_t i = static_cast<size_t>(h) & mask;
  while (slots_[i].used && !(slots_[i].key == key)) i = (i + 1) & mask;
  return slots_[i];
}

void ExtIndex::Insert(const Key& key, Entry entry) {
  if ((count_ + 1) * 2 > slots_.size()) {
    std::vector<Slot> old(slots_.empty() ? 1024 : slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& s : old)
      if (s.used) SlotFor(s.key) = s;
  }
  Slot& slot = SlotFor(key);
  if (slot.used) return;
  slot = Slot{key, entry.text_offset, entry.len, true};
  ++count_;
}

void ExtIndex::Extend(uint64_t length) {
  scanned_to_ = length;
  // A small file is read once, whole; the texts are then served from memory.
  if (length < whole_.size()) {
    whole_.resize(length);
  } else if (length <= kWholeFileBytes && length > whole_.size()) {
    size_t have = whole_.size();
    whole_.resize(length);
    whole_.resize(have + file_->ReadAt(have, whole_.data() + have, length - have));
  }
  while (!ended_ && next_ < length) {
    std::string_view raw = ReadText(next_, kExtDescSize);
    if (raw.size() < kExtDescSize) break;  // a cut-short index record ends the search
    // The record: the name (13 bytes, up to its first NUL), then the text's length.
    size_t used;
    const Key key = FieldKey(raw.data(), kNameBytes, &used);
    const int16_t len = static_cast<int16_t>(Le16(reinterpret_cast<const uint8_t*>(raw.data()) + kNameBytes));
    Insert(key, Entry{next_ + kExtDescSize, len});
    if (len < 0) {
      ended_ = true;
      break;
    }
    next_ += kExtDescSize + static_cast<uint64_t>(len);
  }
}

bool ExtIndex::Find(std::string_view name, Entry* entry) {
  Key key;
  if (!MakeKey(name, &key)) return false;  // no stored name is longer than 13 or holds a NUL
  const Slot* slot = slots_.empty() ? nullptr : &SlotFor(key);
  if ((!slot || !slot->used) && !ended_) {
    const int64_t now = platform::CoarseMilliseconds();
    if (scanned_to_ == 0 || now - checked_ms_ >= kRecheckMs) {
      checked_ms_ = now;
      uint64_t length = file_->Length();
      if (length != scanned_to_) {
        Extend(length);
        slot = slots_.empty() ? nullptr : &SlotFor(key);
      }
    }
  }
  if (!slot || !slot->used) return false;
  *entry = Entry{slot->text_offset, slot->len};
  return true;
}

std::string_view ExtIndex::ReadText(uint64_t offset, size_t n) {
  if (offset <= whole_.size() && n <= whole_.size() - offset)
    return std::string_view(whole_).substr(static_cast<size_t>(offset), n);
  constexpr size_t kBlock = 1 << 16;
  if (offset < block_start_ || offset + n > block_start_ + block_valid_) {
    block_start_ = offset;
    if (block_.size() < n || block_.size() < kBlock) block_.resize(n > kBlock ? n : kBlock);
    block_valid_ = file_->ReadAt(offset, block_.data(), block_.size());
  }
  std::string_view text(block_.data(), block_valid_);
  text.remove_prefix(offset - block_start_);
  return text.substr(0, n);
}

namespace {
constexpr size_t kExtLineLimit = 80;
constexpr std::string_view kExtIndent = "                     ";  // 21 blanks

void PutExtendedLine(TextFile& f, std::string_view color, std::string_view cleaned) {
  LineMaker line(f, kExtIndent.size() + color.size() + cleaned.size());
  line.Put(kExtIndent);
  line.Put(color);
  line.Put(cleaned);
  line.End();
}

void WriteExtendedLine(Run& run, std::string_view cleaned) {
  PutExtendedLine(*run.Report, run.Color[9], cleaned);
  if (run.OutFileBBS) PutExtendedLine(*run.OutFileBBS, {}, cleaned);
}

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
  void AddOrdinary(const char* p, size_t n, Run& run) {
    while (n > 0) {
      if (full()) WriteAndClear(run);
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
  void WriteAndClear(Run& run) {
    WriteExtendedLine(run, std::string_view(kept_, kept_n_));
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

void AddExtended(Run& run, const std::string& fn, ExtIndex* ext) {
  if (!ext) return;
  ExtIndex::Entry entry;
  if (!ext->Find(fn, &entry) || entry.len < 1) return;
  std::string_view text = ext->ReadText(entry.text_offset, static_cast<size_t>(entry.len - 1));
  // Lines end at CR; LF is dropped wherever it stands; a line over 80 characters goes on as a
  // further line; text after the last CR is not written.
  ExtLine line(run.INI.HighASCII);
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    if (!run.INI.HighASCII) {
      const char* q = FindLowControl(p, end);
      line.AddOrdinary(p, static_cast<size_t>(q - p), run);
      if ((p = q) == end) break;
    }
    char c = *p++;
    if (c == '\r') {
      line.WriteAndClear(run);
    } else if (c != '\n') {
      if (line.full()) line.WriteAndClear(run);
      line.Add(c);
    }
  }
}
