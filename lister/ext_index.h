// A directory's .EXT file with an index of its entries: the first entry of each name, found in file
// order as a scan from the start would find it, and extended when the file grows.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dosfs.h"

class ExtIndex {
 public:
  explicit ExtIndex(std::unique_ptr<dosfs::InFile> file) : file_(std::move(file)) {}

  struct Entry {
    uint64_t text_offset;  // first text byte
    int16_t len;
  };
  // The first entry whose name equals `name`, if any.
  bool Find(std::string_view name, Entry* entry);
  // Up to n bytes of text at offset; fewer at the end of the file. A file of at most
  // kWholeFileBytes is kept whole once indexed; a larger one is read through a block buffer
  // (the texts of a directory are mostly read in file order).
  std::string_view ReadText(uint64_t offset, size_t n);

  static constexpr uint64_t kWholeFileBytes = 8u << 20;

 private:
  // A stored name (at most 13 bytes, no NUL) packed into 16 zero-padded bytes.
  struct Key {
    uint64_t lo = 0, hi = 0;
    bool operator==(const Key& o) const { return lo == o.lo && hi == o.hi; }
  };
  struct Slot {
    Key key;
    uint64_t text_offset = 0;
    int16_t len = 0;
    bool used = false;
  };
  static constexpr size_t kNameBytes = 13;
  // The key of a name field: its bytes up to the first NUL, at most 13 (*used of them).
  static Key FieldKey(const char* p, size_t n, size_t* used);
  // The key of a name looked for; false when no stored name can equal it.
  static bool MakeKey(std::string_view name, Key* key);
  Slot& SlotFor(const Key& key);  // the slot holding key, or the free one where it belongs
  void Insert(const Key& key, Entry entry);  // kept only when the name is new
  void Extend(uint64_t length);

  std::unique_ptr<dosfs::InFile> file_;
  std::vector<Slot> slots_;  // open addressing, a power of two in size, at most half full
  size_t count_ = 0;
  uint64_t next_ = 0;       // where the next index record stands
  uint64_t scanned_to_ = 0; // file length when the index was last extended
  bool ended_ = false;      // a negative length ends every search here
  // A miss looks at the file's length again at most this often (milliseconds), so an appended
  // entry is found without a stat per lookup.
  static constexpr int64_t kRecheckMs = 50;
  int64_t checked_ms_ = 0;
  std::string whole_;       // the file's first whole_.size() bytes, while it is small
  std::string block_;
  size_t block_valid_ = 0;  // bytes of block_ read from the file
  uint64_t block_start_ = 0;
};
