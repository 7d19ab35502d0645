// The BBS's table of file directories, whichever file holds it (DIRS.DAT, or dirs.json on a WWIV 5
// board): how many there are and directory i, in table order.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "common/wwiv.h"
#include "platform/in_file.h"

class DirectoryTable {
 public:
  virtual ~DirectoryTable() = default;
  // The number of directories, as it was when the table was opened.
  virtual uint32_t Count() const = 0;
  // Directory i (below Count()) into *rec; false when its record can no longer be read.
  virtual bool Record(uint32_t i, DirectoryRec* rec) = 0;
  // Some access expression asked for more than the DSL, age and DAR letters read from it.
  virtual bool AcsNotUnderstood() const { return false; }
};

enum class DirectoryTableFormat { kDirsDat, kDirsJson };

struct DirectoryTableFile {
  std::string path;  // a DOS path: datadir followed by the file's name
  DirectoryTableFormat format = DirectoryTableFormat::kDirsDat;
};

// The table of the board whose data folder is `datadir` (a DOS path ending with a separator):
// dirs.json when it is there, as the BBS itself then reads it, else DIRS.DAT.
DirectoryTableFile FindDirectoryTable(const std::string& datadir);

// Opens the table with `sharing` (the file stays open, and so held, as long as the table lives).
// Nothing, with the reason in *why, when the file cannot be opened or a dirs.json is damaged.
std::unique_ptr<DirectoryTable> OpenDirectoryTable(const DirectoryTableFile& file, dosfs::Sharing sharing,
                                                   std::string* why);
