// The .EXT index: the first entry of each name, found as a scan from the start of the file finds it.
#include "lister/ext_index.h"

#include <algorithm>
#include <cstring>

#include "platform/clock.h"

namespace {
// The bytes of a name field up to its first NUL, at most 13.
std::string_view FieldName(std::string_view field) {
  const size_t n = std::min<size_t>(field.size(), 13);
  const void* nul = std::memchr(field.data(), '\0', n);
  return field.substr(0, nul ? static_cast<size_t>(static_cast<const char*>(nul) - field.data()) : n);
}
}  // namespace

ExtHeader DecodeExtHeader(std::string_view raw) {
  return ExtHeader{FieldName(raw), static_cast<int16_t>(Le16(reinterpret_cast<const uint8_t*>(raw.data()) + 13))};
}

uint32_t ExtIndex::Tag(std::string_view name) {
  // The name's bytes, zero-padded, as two little-endian words: fixed-size loads where they fit.
  uint64_t lo = 0, hi = 0;
  const size_t n = name.size();
  if (n >= 12) {  // the stored form of a name has 12 characters
    uint32_t word;
    std::memcpy(&lo, name.data(), 8);
    std::memcpy(&word, name.data() + 8, 4);
    hi = word;
    if (n > 12) hi |= uint64_t{static_cast<uint8_t>(name[12])} << 32;
  } else if (n >= 8) {
    std::memcpy(&lo, name.data(), 8);
    for (size_t i = 8; i < n; ++i) hi |= uint64_t{static_cast<uint8_t>(name[i])} << (8 * (i - 8));
  } else {
    for (size_t i = 0; i < n; ++i) lo |= uint64_t{static_cast<uint8_t>(name[i])} << (8 * i);
  }
  // Every byte of the name reaches the top bits.
  uint64_t h = lo * 0x9E3779B97F4A7C15ull ^ hi * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  h ^= h >> 29;
  h *= 0xFF51AFD7ED558CCDull;
  return static_cast<uint32_t>(h >> (64 - kTagBits));
}

size_t ExtIndex::Home(uint32_t tag) const {
  return bits_ <= kTagBits ? tag >> (kTagBits - bits_) : static_cast<size_t>(tag) << (bits_ - kTagBits);
}

bool ExtIndex::NameAt(uint64_t record, std::string_view name) {
  char field[kNameBytes];
  size_t got = file_->ReadAt(record, field, sizeof field);
  return FieldName(std::string_view(field, got)) == name;
}

void ExtIndex::Grow() {
  constexpr size_t kSmallSlots = size_t{1} << 17;  // 1 MiB
  const int bits = bits_ == 0 ? 10 : bits_ + 1;
  const size_t size = size_t{1} << bits;
  std::vector<uint64_t> small;
  platform::SystemBlock large;
  uint64_t* slots;
  if (size <= kSmallSlots) {
    small.assign(size, 0);
    slots = small.data();
  } else {
    large = platform::SystemBlock(size * sizeof(uint64_t));
    slots = static_cast<uint64_t*>(large.data());
  }
  const uint64_t* old = slots_;
  const size_t old_size = size_;
  bits_ = bits;
  const size_t mask = size - 1;
  for (size_t k = 0; k < old_size; ++k) {
    const uint64_t s = old[k];
    if (s == 0) continue;
    size_t i = Home(static_cast<uint32_t>(s >> kOffsetBits));
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = s;
  }
  slots_ = slots;
  size_ = size;
  small_.swap(small);
  large_ = std::move(large);
}

void ExtIndex::Insert(std::string_view name, uint64_t record) {
  if ((count_ + 1) * 4 > size_ * 3) Grow();
  const uint32_t tag = Tag(name);
  const size_t mask = size_ - 1;
  size_t i = Home(tag);
  for (; slots_[i] != 0; i = (i + 1) & mask) {
    const uint64_t s = slots_[i];
    if (s >> kOffsetBits == tag && NameAt((s & kOffsetMask) - 1, name)) return;  // not the first
  }
  slots_[i] = static_cast<uint64_t>(tag) << kOffsetBits | (record + 1);
  ++count_;
}

void ExtIndex::Extend(uint64_t length) {
  scanned_to_ = length;
  while (!ended_ && next_ < length && next_ + 1 < kOffsetMask) {
    std::string_view raw = ReadText(next_, kExtDescSize);
    if (raw.size() < kExtDescSize) break;  // a cut-short index record ends the search
    const ExtHeader header = DecodeExtHeader(raw);
    const std::string name(header.name);
    const int16_t len = header.len;
    Insert(name, next_);
    if (len < 0) {
      ended_ = true;
      break;
    }
    next_ += kExtDescSize + static_cast<uint64_t>(len);
  }
}

bool ExtIndex::Find(std::string_view name, Entry* entry) {
  // No stored name is longer than 13 bytes or holds a NUL.
  if (name.size() > kNameBytes || name.find('\0') != std::string_view::npos) return false;
  const uint32_t tag = Tag(name);
  // The entry's index record, read through the block buffer: its name, then its text's length.
  auto look = [&](Entry* found) {
    if (size_ == 0) return false;
    const size_t mask = size_ - 1;
    for (size_t i = Home(tag); slots_[i] != 0; i = (i + 1) & mask) {
      const uint64_t s = slots_[i];
      if (s >> kOffsetBits != tag) continue;
      const uint64_t record = (s & kOffsetMask) - 1;
      std::string_view raw = ReadText(record, kExtDescSize);
      if (raw.size() < kExtDescSize) continue;
      const ExtHeader header = DecodeExtHeader(raw);
      if (header.name == name) {
        *found = Entry{record + kExtDescSize, header.len};
        return true;
      }
    }
    return false;
  };
  bool found = look(entry);
  if (!found && !ended_) {
    const int64_t now = platform::CoarseMilliseconds();
    if (scanned_to_ == 0 || now - checked_ms_ >= kRecheckMs) {
      checked_ms_ = now;
      uint64_t length = file_->Length();
      if (length != scanned_to_) {
        Extend(length);
        found = look(entry);
      }
    }
  }
  return found;
}

std::string_view ExtIndex::ReadText(uint64_t offset, size_t n) {
  if (offset < block_start_ || offset + n > block_start_ + block_valid_) {
    // A block as large as what is left of the file, up to kBlockBytes: a directory's file is then
    // mostly read once, its index records and its texts from the same block.
    const uint64_t left = scanned_to_ > offset ? scanned_to_ - offset : 0;
    const size_t want = std::max<size_t>(n, static_cast<size_t>(std::min<uint64_t>(left, kBlockBytes)));
    if (block_size_ < want) {
      block_size_ = std::max(want, std::min(kBlockBytes, 2 * block_size_));
      block_.reset(new char[block_size_]);
    }
    block_start_ = offset;
    block_valid_ = file_->ReadAt(offset, block_.get(), std::max(want, std::min(block_size_, kBlockBytes)));
  }
  std::string_view text(block_.get(), block_valid_);
  text.remove_prefix(offset - block_start_);
  return text.substr(0, n);
}
