// Extended descriptions: the .EXT index and the lines written under a listed file.
#include <cstring>

#include "common/strings.h"
#include "lister/ext_index.h"
#include "lister/run.h"

bool ExtIndex::MakeKey(std::string_view name, Key* key) {
  if (name.size() > kNameBytes || name.find('\0') != std::string_view::npos) return false;
  char bytes[16] = {};
  std::memcpy(bytes, name.data(), name.size());
  std::memcpy(&key->lo, bytes, 8);
  std::memcpy(&key->hi, bytes + 8, 8);
  return true;
}

ExtIndex::Slot& ExtIndex::SlotFor(const Key& key) {
  const size_t mask = slots_.size() - 1;
  size_t i = static_cast<size_t>(((key.lo ^ (key.hi * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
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
    ext_desc_type rec = DecodeExtDesc(reinterpret_cast<const uint8_t*>(raw.data()));
    Key key;
    if (MakeKey(rec.name, &key)) Insert(key, Entry{next_ + kExtDescSize, rec.len});
    if (rec.len < 0) {
      ended_ = true;
      break;
    }
    next_ += kExtDescSize + static_cast<uint64_t>(rec.len);
  }
}

bool ExtIndex::Find(std::string_view name, Entry* entry) {
  Key key;
  if (!MakeKey(name, &key)) return false;  // no stored name is this long or holds a NUL
  const Slot* slot = slots_.empty() ? nullptr : &SlotFor(key);
  if ((!slot || !slot->used) && !ended_) {
    auto now = std::chrono::steady_clock::now();
    if (scanned_to_ == 0 || now - checked_ >= kRecheck) {
      checked_ = now;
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

// One line as it was collected: cut at a NUL, colour codes dropped, /H applied.
void WriteCleanedLine(Run& run, std::string_view collected) {
  collected = CString(collected);
  std::string cleaned = StripColor(collected);
  if (run.INI.HighASCII) cleaned = StripHighASCII(cleaned);
  run.Report->PutPlain(kExtIndent);
  run.Report->PutPlain(run.Color[9]);
  run.Report->PutPlain(cleaned);
  run.Report->EndLine();
  if (run.OutFileBBS) {
    run.OutFileBBS->PutPlain(kExtIndent);
    run.OutFileBBS->PutPlain(cleaned);
    run.OutFileBBS->EndLine();
  }
}

// A collected line holds no CR or LF: they end or leave a line before it gets here. Lines without
// a NUL or a colour code, and without /H, go out as they are.
void WriteExtendedLine(Run& run, std::string_view collected, bool plain) {
  if (!plain || run.INI.HighASCII) return WriteCleanedLine(run, collected);
  run.Report->PutPlain(kExtIndent);
  run.Report->PutPlain(run.Color[9]);
  run.Report->PutPlain(collected);
  run.Report->EndLine();
  if (run.OutFileBBS) {
    run.OutFileBBS->PutPlain(kExtIndent);
    run.OutFileBBS->PutPlain(collected);
    run.OutFileBBS->EndLine();
  }
}
}  // namespace

void AddExtended(Run& run, const std::string& fn, ExtIndex* ext) {
  if (!ext) return;
  ExtIndex::Entry entry;
  if (!ext->Find(fn, &entry) || entry.len < 1) return;
  std::string_view text = ext->ReadText(entry.text_offset, static_cast<size_t>(entry.len - 1));
  // Lines end at CR; LF is dropped wherever it stands; a line over 80 characters goes on as a
  // further line; text after the last CR is not written.
  char line[kExtLineLimit];
  size_t n = 0;
  bool plain = true;  // no NUL or colour code in line[0, n)
  for (char c : text) {
    if (c == '\r') {
      WriteExtendedLine(run, std::string_view(line, n), plain);
      n = 0;
      plain = true;
      continue;
    }
    if (c == '\n') continue;
    if (n == kExtLineLimit) {
      WriteExtendedLine(run, std::string_view(line, n), plain);
      n = 0;
      plain = true;
    }
    plain &= c != '\0' && c != kColorByte;
    line[n++] = c;
  }
}
