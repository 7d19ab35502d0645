// The case-insensitive name table of a folder listing.
#include "platform/folder_names.h"

namespace dosfs {
namespace {
// Stores names in one text block, entries that refer to it by offset, and a slot table that refers
// to the entries. Add and Find hash the folded name and walk the table through SlotOf to a match
// or an empty slot. Entries are never removed, so an empty slot proves that a name is absent.
inline unsigned char Fold(char c) {
  auto b = static_cast<unsigned char>(c);
  return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b - 'A' + 'a') : b;
}

bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}
}  // namespace

uint32_t FolderNames::Hash(std::string_view name) {
  uint32_t h = 2166136261u;  // FNV-1a of the folded bytes
  for (char c : name) h = (h ^ Fold(c)) * 16777619u;
  return h;
}

size_t FolderNames::SlotOf(std::string_view name, uint32_t hash) const {
  // Works as a mask because the size is a power of two; the table must not be empty. The walk ends
  // because at least half the slots are free.
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    uint32_t s = slots_[i];
    if (s == 0) return i;
    const Entry& e = entries_[s - 1];
    if (e.hash == hash && SameFolded(Text(e), name)) return i;
  }
}

void FolderNames::Grow() {
  std::vector<uint32_t> slots(slots_.empty() ? 64 : slots_.size() * 2, 0);
  slots_.swap(slots);
  const size_t mask = slots_.size() - 1;
  for (size_t k = 0; k < entries_.size(); ++k) {
    // Entries already differ from each other, so the stored hash and a free slot are enough; no
    // text is compared.
    size_t i = entries_[k].hash & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = static_cast<uint32_t>(k + 1);
  }
}

bool FolderNames::Add(std::string_view name, unsigned char type) {
  if (text_.size() + name.size() > UINT32_MAX || entries_.size() >= UINT32_MAX / 2) return false;
  // Grows before the slot is chosen, since growing moves slots. With 64 slots the 33rd name gives
  // 66 > 64 and doubles the table.
  if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
  const uint32_t hash = Hash(name);
  const size_t i = SlotOf(name, hash);
  if (slots_[i] != 0) {
    Entry& twin = entries_[slots_[i] - 1];
    // "README" sorts before "readme" and replaces it. The folded hash is the same, so the slot
    // stays right; the old text remains in the block unused.
    if (name < Text(twin)) {
      twin.offset = static_cast<uint32_t>(text_.size());
      twin.length = static_cast<uint32_t>(name.size());
      twin.type = type;
      text_.append(name);
    }
    return true;
  }
  entries_.push_back(Entry{hash, static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(name.size()), type});
  text_.append(name);
  slots_[i] = static_cast<uint32_t>(entries_.size());
  return true;
}

bool FolderNames::Find(std::string_view name, Name* found) const {
  if (slots_.empty()) return false;
  const size_t i = SlotOf(name, Hash(name));
  if (slots_[i] == 0) return false;
  // The name handed back is a view into text_, good until the next Add.
  const Entry& e = entries_[slots_[i] - 1];
  *found = Name{Text(e), e.type};
  return true;
}

}  // namespace dosfs
