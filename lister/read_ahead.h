// Work done ahead of the pass: the sizes on disk of a directory's files for /Z, and what the next
// directory listed will want first.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/directory_table.h"
#include "lister/options.h"
#include "platform/folder_sizes.h"
#include "platform/in_file.h"

// With /Z the sizes of up to kWindow records at a time are found by two threads: the names are read
// ahead of the file loop, a window at a time.
class RealSizes {
 public:
  // The files of records 1 to `last` of `dir_file`, in `folder` (a DOS path).
  RealSizes(const dosfs::InFile& dir_file, std::string folder, uint64_t last)
      : dir_file_(dir_file), folder_(std::move(folder)), last_(last) {}
  // The size of record r's file, `name` being its name in the folder; nothing, with the errno value in
  // *err, when it cannot be had. Records are asked for in order.
  std::optional<uint64_t> Size(uint64_t r, std::string_view name, int* err);

 private:
  static constexpr uint64_t kWindow = 4096;
  const dosfs::InFile& dir_file_;
  const std::string folder_;
  const uint64_t last_;
  std::unique_ptr<dosfs::FolderSizes> sizes_;  // records first_ up to end_
  uint64_t first_ = 0, end_ = 0;
};

// What the next directory listed after `from` - 1 will want first is made ready while this one is
// listed: with /X (and with /Z, whose names not found as they stand are looked up in it) and
// `listings` its folder's listing, with /F the file its FILES.BBS is written to.
void ReadAhead(const Options& options, const std::unordered_set<std::string>& included, DirectoryTable& table,
               uint32_t from, bool listings = true);
