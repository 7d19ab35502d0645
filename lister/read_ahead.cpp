// The /Z size windows and the read-ahead of the next directory.
#include "lister/read_ahead.h"

#include <algorithm>
#include <vector>

#include "common/wwiv.h"
#include "lister/record_reader.h"
#include "lister/selection.h"
#include "lister/writer.h"
#include "platform/folder_cache.h"
#include "platform/out_file.h"

// Records must be asked for in ascending order: only an r at or past end_ loads a new window, and
// r - first_ would wrap for an earlier one.
std::optional<uint64_t> RealSizes::Size(uint64_t r, std::string_view name, int* err) {
  if (r >= end_) {
    first_ = r;
    end_ = r + kWindow;
    std::vector<std::string> names;
    RecordReader records(dir_file_, kUploadsRecSize);
    UploadsRec rec;
    const uint8_t* raw;
    // Both bounds are inclusive of last_: with last_ 5000, the window starting at 4097 takes 904
    // names. Each record adds one name, even an empty one, so position k - r stays matched to its
    // record.
    for (uint64_t k = r; k < std::min(end_, last_ + 1) && records.Read(k, &raw); ++k) {
      DecodeUploadsRec(raw, &rec, false);
      std::string& stripped = names.emplace_back();
      for (char c : rec.filename)
        if (c != ' ') stripped += c;
    }
    sizes_ = std::make_unique<dosfs::FolderSizes>(folder_, std::move(names));
  }
  return sizes_->Size(r - first_, name, err);
}

void ReadAhead(const Options& options, const std::unordered_set<std::string>& included, DirectoryTable& table,
               uint32_t from, bool listings) {
  const bool listing = listings && (options.INI.Xistance || options.INI.GetRealSize);
  if (!listing && !options.INI.FileBBS) return;
  DirectoryRec next;
  for (uint32_t d = from; d < table.Count() && table.Record(d, &next); ++d) {
    if (!Selected(options, included, next)) continue;
    // Returns rather than continues, so a selected CD-ROM directory ends the search with nothing
    // prepared for it or any later one.
    if (IsCdrom(options, next)) return;
    if (listing) dosfs::PrefetchListing(next.path);
    if (options.INI.FileBBS) dosfs::PrepareCreate(FilesBBSName(options, next));
    return;
  }
}
