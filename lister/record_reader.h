// Fixed-size records read by index through a block buffer: the .DIR files of the pass.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/in_file.h"

// A record past the end of the data read so far is read again from the file, so a growing file is
// still seen.
class RecordReader {
 public:
  RecordReader(const dosfs::InFile& file, size_t record_size)
      : file_(file), size_(record_size), block_bytes_(size_ * (kBlockBytes / size_)) {}
  // Record `index` in *record, valid until the next Read; false when it cannot be read in full.
  bool Read(uint64_t index, const uint8_t** record) {
    uint64_t offset = index * size_;
    if (offset < start_ || offset + size_ > start_ + valid_) {
      if (!block_) block_.reset(new char[block_bytes_]);  // not cleared: only what is read is used
      start_ = offset;
      valid_ = file_.ReadAt(offset, block_.get(), block_bytes_);
      if (valid_ < size_) return false;
    }
    *record = reinterpret_cast<const uint8_t*>(block_.get()) + (offset - start_);
    return true;
  }

 private:
  static constexpr size_t kBlockBytes = 1 << 16;
  const dosfs::InFile& file_;
  size_t size_;
  size_t block_bytes_;
  uint64_t start_ = 0;
  size_t valid_ = 0;  // bytes of block_ read from the file
  std::unique_ptr<char[]> block_;
};
