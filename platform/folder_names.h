// The names of one folder, looked up without regard to the case of ASCII letters as DOS does: every
// name in one block of text and an open-addressed table of them, so a folder of thousands of files
// costs a few allocations.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dosfs {

class FolderNames {
 public:
  struct Name {
    std::string_view name;  // as on disk
    unsigned char type;     // d_type: DT_REG, DT_DIR, DT_LNK, DT_UNKNOWN, ...
  };
  // Of names that differ only in case, the first in byte order is kept, whatever the listing's order.
  // False when the table is full (over 4 GiB of names).
  bool Add(std::string_view name, unsigned char type);
  // The name equal to `name` without regard to case; false when there is none.
  bool Find(std::string_view name, Name* found) const;
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    uint32_t hash;
    uint32_t offset;  // in text_
    uint32_t length;
    unsigned char type;
  };
  static uint32_t Hash(std::string_view name);
  std::string_view Text(const Entry& e) const { return std::string_view(text_).substr(e.offset, e.length); }
  // The slot holding a name equal to `name`, or the empty one where it belongs.
  size_t SlotOf(std::string_view name, uint32_t hash) const;
  void Grow();

  std::string text_;
  std::vector<Entry> entries_;
  std::vector<uint32_t> slots_;  // entry index + 1; 0 is empty. A power of two, at most half full.
};

}  // namespace dosfs
