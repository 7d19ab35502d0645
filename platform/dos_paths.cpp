// DOS paths on the host: drive letters, separators, "." and "..", case, NUL, and file identity.
#include "platform/dos_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file_layer.h"

namespace dosfs {
namespace {

bool Exists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

// Splits "a/b//c" into components, dropping empty ones.
std::vector<std::string> Components(std::string_view p) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string_view::npos) j = p.size();
    if (j > i) out.emplace_back(p.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// The folder standing for drive `letter`, without a final slash; nothing for an unmapped drive.
std::optional<std::string> DriveFolder(char letter) {
  char var[] = "VANTRIX_DRIVE_X";
  var[sizeof var - 2] = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  const char* mapped = std::getenv(var);
  if (!mapped || !*mapped) return std::nullopt;
  std::string root = mapped;
  if (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

// The current drive: the mapped drive whose folder holds the current folder (of several, the one
// mapped deepest), and how many folders below its root the current folder lies.
struct CurrentDrive {
  std::string root;
  size_t depth = 0;
};

std::optional<CurrentDrive> FindCurrentDrive() {
  char cwd_buf[4096];
  if (!getcwd(cwd_buf, sizeof cwd_buf)) return std::nullopt;
  const std::string cwd = cwd_buf;
  std::optional<CurrentDrive> best;
  size_t best_length = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::optional<std::string> root = DriveFolder(letter);
    if (!root) continue;
    char real_buf[PATH_MAX];
    if (!realpath(root->c_str(), real_buf)) continue;
    std::string real = real_buf;
    if (real.size() > 1 && real.back() == '/') real.pop_back();
    const bool holds = real == "/" || cwd == real || (cwd.size() > real.size() && cwd.compare(0, real.size(), real) == 0 &&
                                                      cwd[real.size()] == '/');
    if (!holds || (best && real.size() <= best_length)) continue;
    size_t depth = 0;
    for (size_t i = real == "/" ? 0 : real.size(); i < cwd.size(); ++i)
      if (cwd[i] == '/' && i + 1 < cwd.size()) ++depth;
    best = CurrentDrive{*root, depth};
    best_length = real.size();
  }
  return best;
}

// The components of a '/'-separated path as DOS reads them: "." stays where it is and ".." takes
// off the folder before it. A ".." with no folder before it stays above a drive's root when
// `at_root` (it is dropped), else it is kept.
std::vector<std::string> Normalize(std::string_view p, bool at_root) {
  std::vector<std::string> out;
  for (std::string& part : Components(p)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!out.empty() && out.back() != "..")
        out.pop_back();
      else if (!at_root)
        out.push_back(std::move(part));
      continue;
    }
    out.push_back(std::move(part));
  }
  return out;
}

constexpr const char* kNullDevice = "/dev/null";

// The file a name ends on once the symbolic links it is are followed (it may not exist); false
// when there are too many links.
bool FollowLinks(const std::string& host, std::string* target) {
  std::string path = host;
  for (int hops = 0; hops < 40; ++hops) {
    char buf[4096];
    ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    if (n < 0) {
      *target = path;
      return true;
    }
    std::string link(buf, static_cast<size_t>(n));
    path = !link.empty() && link.front() == '/' ? link : Join(FolderOf(path), link);
  }
  return false;
}
}  // namespace

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string FolderOf(const std::string& host) {
  size_t slash = host.rfind('/');
  if (slash == std::string::npos) return std::string();
  if (slash == 0) return "/";
  return host.substr(0, slash);
}

// The host path of a DOS path; find(folder, part, &name) gives the name on disk of a missing part
// matched without regard to case.
std::optional<std::string> ResolveHostPath(std::string_view dos, FindName find) {
  if (dos.empty()) return std::string();
  std::string text(dos);
  for (char& c : text)
    if (c == '\\') c = '/';
  const bool folder_named = text.back() == '/';
  std::string root;
  std::vector<std::string> parts;
  if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
    std::optional<std::string> drive = DriveFolder(text[0]);
    if (!drive) return std::nullopt;
    root = *drive;
    parts = Normalize(std::string_view(text).substr(2), true);
  } else if (dos.front() == '\\') {
    // Rooted on the current drive. When no mapped drive holds the current folder, the path is
    // taken from the host's root, as a path starting with '/' always is.
    std::optional<CurrentDrive> current = FindCurrentDrive();
    root = current ? current->root : "/";
    parts = Normalize(text, true);
  } else if (text.front() == '/') {
    root.assign(1, '/');  // not root = "/": GCC 12 warns falsely of an overlapping copy there
    parts = Normalize(text, true);
  } else {
    parts = Normalize(text, false);
    // A relative path climbs no higher than the root of the drive holding the current folder.
    size_t up = 0;
    while (up < parts.size() && parts[up] == "..") ++up;
    if (up > 0) {
      if (std::optional<CurrentDrive> current = FindCurrentDrive(); current && up > current->depth)
        parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(up - current->depth));
    }
    if (parts.empty()) parts.push_back(".");
  }
  auto finish = [&](std::string path) {
    if (folder_named && !parts.empty() && (path.empty() || path.back() != '/')) path += '/';
    return path;
  };
  std::string direct = root;
  for (const std::string& part : parts) direct = Join(direct, part);
  if (direct.empty() || Exists(direct)) return finish(direct);

  // Walk the components, matching each without regard to case where the exact name is missing.
  std::string current = root;
  bool missing = false;
  for (const std::string& part : parts) {
    if (!missing && part != "." && part != "..") {
      std::string exact = Join(current, part);
      if (!Exists(exact)) {
        std::string name;
        if (find(current, part, &name)) {
          current = Join(current, name);
          continue;
        }
        missing = true;
      }
      current = exact;
      continue;
    }
    current = Join(current, part);
  }
  return finish(current);
}

namespace {
bool FindIn(const Listing& listing, std::string_view part, std::string* name) {
  FolderNames::Name found;
  if (!listing.names.Find(part, &found)) return false;
  *name = std::string(found.name);
  return true;
}

// Through the listings the file layer keeps, on the program's own thread.
bool FindCached(const std::string& folder, std::string_view part, std::string* name) {
  return FindIn(FileLayer::Current().listings().Get(folder), part, name);
}
}  // namespace

bool FindUncached(const std::string& folder, std::string_view part, std::string* name) {
  return FindIn(ReadListing(folder), part, name);  // the listing lives until the name is copied
}

std::optional<std::string> HostPath(std::string_view dos) { return ResolveHostPath(dos, FindCached); }

bool IsNullDevice(std::string_view dos_path) {
  size_t start = dos_path.find_last_of("\\/:");
  std::string_view name = start == std::string_view::npos ? dos_path : dos_path.substr(start + 1);
  name = name.substr(0, name.find('.'));
  return name.size() == 3 && std::toupper(static_cast<unsigned char>(name[0])) == 'N' &&
         std::toupper(static_cast<unsigned char>(name[1])) == 'U' &&
         std::toupper(static_cast<unsigned char>(name[2])) == 'L';
}

std::optional<std::string> CreatableHost(std::string_view dos_path, std::optional<std::string> host) {
  if (IsNullDevice(dos_path)) return std::string(kNullDevice);
  if (!host || host->empty() || host->back() == '/') return std::nullopt;
  return host;
}

int StatTarget(const std::string& host, std::string* target, struct stat* st) {
  *target = host;
  if (lstat(host.c_str(), st) != 0) return errno;
  if (!S_ISLNK(st->st_mode)) return 0;
  if (!FollowLinks(host, target)) return ELOOP;
  return stat(target->c_str(), st) == 0 ? 0 : errno;
}

std::optional<FileIdentity> Identify(std::string_view dos_path) {
  std::optional<std::string> host = CreatableHost(dos_path, HostPath(dos_path));
  if (!host) return std::nullopt;
  std::string target;
  FileIdentity id;
  struct stat st;
  if (int found = StatTarget(*host, &target, &st); found == 0) {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.links = st.st_nlink;
  } else if (found != ENOENT) {
    return std::nullopt;
  }
  std::string folder = FolderOf(target);
  if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return std::nullopt;
  id.folder_device = st.st_dev;
  id.folder_inode = st.st_ino;
  id.name = target.substr(folder.empty() ? 0 : target.rfind('/') + 1);
  for (char& c : id.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return id;
}

std::optional<FileIdentity> IdentifyFolder(std::string_view dos_folder) {
  std::optional<std::string> host = dos_folder.empty() ? std::string() : HostPath(dos_folder);
  if (!host) return std::nullopt;
  struct stat st;
  if (stat(host->empty() ? "." : host->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  FileIdentity id;
  id.folder_device = st.st_dev;
  id.folder_inode = st.st_ino;
  return id;
}

}  // namespace dosfs
