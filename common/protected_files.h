// The files a run reads and so must never write over: the BBS's own files and the programs' inputs.
// An output's name is matched by what it is on disk (after drive letters, case, "..", symbolic and
// hard links), not by its spelling.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_paths.h"

class ProtectedFiles {
 public:
  // One file, by its DOS name (it need not exist yet).
  void Add(std::string_view dos_path);
  // The BBS's data folder: its DIRS.DAT and dirs.json, and the .DIR and .EXT file of every directory (any .DIR or
  // .EXT file in the folder, and those that the directories' names place elsewhere).
  void AddDataFolder(std::string_view datadir);

  // The protected file that `dos_path` is, by the name it was added with; `also` names one more
  // file to protect for this question only (empty: none).
  std::optional<std::string> Find(std::string_view dos_path, std::string_view also = {});

  // The log line of an output refused for being `found`.
  static std::string Refusal(std::string_view output, std::string_view found);

 private:
  struct Entry {
    std::string name;
    dosfs::FileIdentity id;
  };
  // The .DIR and .EXT files of every directory, for a name with more than one hard link.
  const std::vector<Entry>& DataFiles();

  std::vector<Entry> files_;
  std::string datadir_;
  std::optional<dosfs::FileIdentity> data_folder_;  // the data folder, as the folder of its files
  bool data_files_read_ = false;
  std::vector<Entry> data_files_;
  std::string also_name_;
  std::optional<dosfs::FileIdentity> also_id_;
};
