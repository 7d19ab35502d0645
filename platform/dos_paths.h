// DOS paths on the host: drive letters, separators, "." and "..", case, and the NUL device.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct stat;

namespace dosfs {

// Host path of a DOS path text. "X:" is replaced by the folder in VANTRIX_DRIVE_X; backslashes become
// slashes; each existing component is matched exactly first, then without regard to case. Components that
// do not exist are kept as given. An unmapped drive gives nothing.
std::optional<std::string> HostPath(std::string_view dos_path);

// What a DOS name stands for on the host, to tell whether two names are one file whatever their
// spelling (case, links, "..", drive letters). The name ends on a file in a folder once symbolic
// links are followed; that file may not exist yet.
struct FileIdentity {
  bool exists = false;
  uint64_t device = 0, inode = 0;  // the file's, when it exists
  uint64_t links = 0;              // its number of hard links
  uint64_t folder_device = 0, folder_inode = 0;
  std::string name;  // its name in the folder, upper-cased
  // The same file: by device and inode when it exists, else by folder and name.
  bool SameFile(const FileIdentity& other) const {
    if (exists || other.exists) return exists == other.exists && device == other.device && inode == other.inode;
    return folder_device == other.folder_device && folder_inode == other.folder_inode && name == other.name;
  }
  bool InFolderOf(const FileIdentity& other) const {
    return folder_device == other.folder_device && folder_inode == other.folder_inode;
  }
};
// Nothing when the name cannot stand for a file (an unmapped drive, a folder that is not there).
std::optional<FileIdentity> Identify(std::string_view dos_path);
// A folder (a DOS path ending in a separator, or empty for the current folder), as the folder of
// the files in it.
std::optional<FileIdentity> IdentifyFolder(std::string_view dos_folder);

// ---- For the other files of the file layer

// The name on disk of `part` in the host folder `folder`, matched without regard to case.
using FindName = bool (*)(const std::string& folder, std::string_view part, std::string* name);
// HostPath with the names on disk found by `find`.
std::optional<std::string> ResolveHostPath(std::string_view dos, FindName find);
// A FindName that reads the folder's listing each time: for any thread.
bool FindUncached(const std::string& folder, std::string_view part, std::string* name);

// Host path helpers: a name in a folder, and the folder of a path ("" for none, "/" for the root).
std::string Join(const std::string& folder, const std::string& name);
std::string FolderOf(const std::string& host);

// DOS's null device: "NUL" in any case, with or without a folder or an extension.
bool IsNullDevice(std::string_view dos_path);
// The host path an output of this DOS name is written to; nothing when it names no file.
std::optional<std::string> CreatableHost(std::string_view dos_path, std::optional<std::string> host);
// What a name ends on once its links are followed (`target`) and that file's stat: 0, ENOENT when
// it is not there (target is then the name it would have), or another errno value.
int StatTarget(const std::string& host, std::string* target, struct stat* st);

}  // namespace dosfs
