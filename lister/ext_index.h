// A directory's .EXT file with an index of its entries: the first entry of each name, found in file
// order as a scan from the start would find it, and extended when the file grows.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/dosfs.h"

class ExtIndex {
 public:
  explicit ExtIndex(std::unique_ptr<dosfs::InFile> file) : file_(std::move(file)) {}

  struct Entry {
    uint64_t text_offset;  // first text byte
    int16_t len;
  };
  // The first entry whose name equals `name`, if any.
  bool Find(const std::string& name, Entry* entry);
  // Up to n bytes of text at offset; fewer at the end of the file. Read through a block buffer:
  // the texts of a directory are mostly read in file order.
  std::string_view ReadText(uint64_t offset, size_t n);

 private:
  void Extend(uint64_t length);
  std::unique_ptr<dosfs::InFile> file_;
  std::unordered_map<std::string, Entry> first_;
  uint64_t next_ = 0;       // where the next index record stands
  uint64_t scanned_to_ = 0; // file length when the index was last extended
  bool ended_ = false;      // a negative length ends every search here
  // A miss looks at the file's length again at most this often, so an appended entry is found
  // without a stat per lookup.
  static constexpr std::chrono::milliseconds kRecheck{50};
  std::chrono::steady_clock::time_point checked_{};
  std::string block_;
  size_t block_valid_ = 0;  // bytes of block_ read from the file
  uint64_t block_start_ = 0;
};
