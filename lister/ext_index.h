// A directory's .EXT file with an index of its entries: the first entry of each name, found in file
// order as a scan from the start would find it, and extended when the file grows. The index costs
// 11 to 21 bytes an entry (8 in most cases); texts are read from the file when they are written.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/wwiv.h"
#include "platform/in_file.h"
#include "platform/memory.h"

// An index record of an .EXT file (kExtDescSize bytes): the entry's name, up to its first NUL and at
// most 13 bytes, and its text's length (the text follows the record).
struct ExtHeader {
  std::string_view name;  // within the record's bytes
  int16_t len = 0;
};
ExtHeader DecodeExtHeader(std::string_view raw);

class ExtIndex {
 public:
  explicit ExtIndex(std::unique_ptr<dosfs::InFile> file) : file_(std::move(file)) {}

  struct Entry {
    uint64_t text_offset;  // first text byte
    int16_t len;
  };
  // The first entry whose name equals `name`, if any.
  bool Find(std::string_view name, Entry* entry);
  // Up to n bytes of text at offset; fewer at the end of the file. Read through a block buffer of
  // at most 256 KiB: the texts of a directory are mostly read in file order, and a small file is
  // read once, for its index and its texts.
  std::string_view ReadText(uint64_t offset, size_t n);

 private:
  // A slot of the table, 8 bytes: the offset of an entry's index record + 1 in its low 36 bits (0:
  // an empty slot; a file is indexed up to 64 GiB), and the top 28 bits of the hash of the entry's
  // name above them. Those bits also place the slot, so the table grows without the names being read
  // again; a name is read from the file only to tell two names of the same bits apart. No text is
  // kept.
  static constexpr int kOffsetBits = 36;
  static constexpr uint64_t kOffsetMask = (uint64_t{1} << kOffsetBits) - 1;
  static constexpr int kTagBits = 64 - kOffsetBits;
  static constexpr size_t kNameBytes = 13;
  // The hash bits of a name (at most 13 bytes, no NUL).
  static uint32_t Tag(std::string_view name);
  size_t Home(uint32_t tag) const;  // the slot a name's probe starts at
  // The name field of the index record at `record` equals `name`; read on its own, past the block
  // buffer the index is being read through.
  bool NameAt(uint64_t record, std::string_view name);
  void Insert(std::string_view name, uint64_t record);  // kept only when the name is new
  void Grow();
  void Extend(uint64_t length);

  std::unique_ptr<dosfs::InFile> file_;
  // Open addressing, 2^bits_ slots, at most three quarters full: in small_ while small, else in
  // memory of the system's (given back when the table grows).
  uint64_t* slots_ = nullptr;
  size_t size_ = 0;
  std::vector<uint64_t> small_;
  platform::SystemBlock large_;
  int bits_ = 0;
  size_t count_ = 0;
  uint64_t next_ = 0;       // where the next index record stands
  uint64_t scanned_to_ = 0; // file length when the index was last extended
  bool ended_ = false;      // a negative length ends every search here
  // A miss looks at the file's length again at most this often (milliseconds), so an appended
  // entry is found without a stat per lookup.
  static constexpr int64_t kRecheckMs = 50;
  int64_t checked_ms_ = 0;
  static constexpr size_t kBlockBytes = 256 << 10;
  std::unique_ptr<char[]> block_;
  size_t block_size_ = 0;
  size_t block_valid_ = 0;  // bytes of block_ read from the file
  uint64_t block_start_ = 0;
};
