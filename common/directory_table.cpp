// DIRS.DAT read by record index in blocks, and dirs.json read whole into its records at the open.
#include "common/directory_table.h"

#include <limits>
#include <utility>

#include "common/dirs_json.h"
#include "platform/folder_cache.h"
#include "platform/in_file.h"

namespace {

// Gives callers one interface over two table files. FindDirectoryTable picks the path and format,
// and OpenDirectoryTable opens the file and returns the matching class, which then owns it. The
// DIRS.DAT class reads records on demand through a block buffer, so Record can still fail after
// the open; the dirs.json class answers from records decoded beforehand.
class DirsDatTable : public DirectoryTable {
 public:
  explicit DirsDatTable(std::unique_ptr<dosfs::InFile> file) : file_(std::move(file)) {
    // The division drops an incomplete record at the end of the file.
    const uint64_t n = file_->Length() / kDirectoryRecSize;
    count_ = n > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(n);
  }
  uint32_t Count() const override { return count_; }
  bool Record(uint32_t i, DirectoryRec* rec) override {
    const uint64_t offset = uint64_t{i} * kDirectoryRecSize;
    if (i >= count_) return false;
    // The whole record must lie in the buffered bytes. valid_ starts at 0, so the first call
    // reads. Reading begins at the record asked for: record 0 loads up to 463, and 464 then loads
    // the next block, while going back to 463 reads again.
    if (offset < start_ || offset + kDirectoryRecSize > start_ + valid_) {
      block_.resize(kDirectoryRecSize * kBlockRecords);
      start_ = offset;
      valid_ = file_->ReadAt(offset, block_.data(), block_.size());
      // The file may have shrunk since count_ was taken. Such a short valid_ also makes the next
      // call read afresh.
      if (valid_ < kDirectoryRecSize) return false;
    }
    *rec = DecodeDirectoryRec(reinterpret_cast<const uint8_t*>(block_.data()) + (offset - start_));
    return true;
  }

 private:
  static constexpr size_t kBlockRecords = 464;  // about 64 KiB
  std::unique_ptr<dosfs::InFile> file_;
  uint32_t count_ = 0;
  uint64_t start_ = 0;
  size_t valid_ = 0;  // bytes of block_ read from the file at start_
  std::string block_;
};

class DirsJsonTable : public DirectoryTable {
 public:
  DirsJsonTable(std::unique_ptr<dosfs::InFile> file, DirsJson table) : file_(std::move(file)), table_(std::move(table)) {}
  uint32_t Count() const override { return static_cast<uint32_t>(table_.dirs.size()); }
  bool Record(uint32_t i, DirectoryRec* rec) override {
    if (i >= table_.dirs.size()) return false;
    *rec = table_.dirs[i];
    return true;
  }
  bool AcsNotUnderstood() const override { return table_.acs_not_understood; }

 private:
  // Not read again after the open; it is kept to hold the file open.
  std::unique_ptr<dosfs::InFile> file_;
  DirsJson table_;
};

}  // namespace

DirectoryTableFile FindDirectoryTable(const std::string& datadir) {
  const std::string json_path = datadir + kDirsJsonName;
  // dirs.json wins when both files exist, the opposite of BoardConfigFile's preference for
  // CONFIG.DAT.
  if (dosfs::Attributes(json_path) == 0) return {json_path, DirectoryTableFormat::kDirsJson};
  return {datadir + "DIRS.DAT", DirectoryTableFormat::kDirsDat};
}

std::unique_ptr<DirectoryTable> OpenDirectoryTable(const DirectoryTableFile& file, dosfs::Sharing sharing,
                                                   std::string* why) {
  std::unique_ptr<dosfs::InFile> in = dosfs::InFile::Open(file.path, sharing);
  if (!in) {
    *why = "cannot be opened";
    return nullptr;
  }
  if (file.format == DirectoryTableFormat::kDirsDat) return std::make_unique<DirsDatTable>(std::move(in));
  DirsJson table;
  if (!ReadDirsJson(*in, &table, why)) return nullptr;
  return std::make_unique<DirsJsonTable>(std::move(in), std::move(table));
}
