// DOS file names on POSIX: path mapping with a small cache of folder listings, flock sharing modes,
// positional reads, and write-then-rename output files.
#include "platform/dosfs.h"

#include "platform/background.h"
#include "platform/file_layer.h"
#include "platform/folder_names.h"
#include "platform/workers.h"
#include "platform/write_behind.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <list>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace dosfs {
namespace {

// Listings of recently used folders: each name on disk and its type, found without regard to case.
// A pass works folder by folder, so a few folders are enough and memory does not grow with the file base.
struct Listing {
  bool read = false;  // false when the folder could not be read: the names are then unknown
  FolderNames names;
};

// A folder's listing as it is now; called on any thread.
Listing ReadListing(const std::string& folder) {
  Listing listing;
  if (DIR* d = opendir(folder.empty() ? "." : folder.c_str())) {
    listing.read = true;
    while (struct dirent* e = readdir(d)) {
      std::string_view name = e->d_name;
      if (name == "." || name == "..") continue;
      if (!listing.names.Add(name, e->d_type)) {
        listing.read = false;
        break;
      }
    }
    closedir(d);
  }
  return listing;
}

class ListingCache {
 public:
  explicit ListingCache(platform::Workers& workers) : workers_(workers) {}
  const Listing& Get(const std::string& folder) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first == folder) {
        entries_.splice(entries_.begin(), entries_, it);
        return entries_.front().second;
      }
    }
    if (ahead_ && ahead_->folder == folder) return TakeAhead();
    return Keep(folder, ReadListing(folder));
  }
  // Starts reading the listing of a folder wanted soon, unless it is here or on its way. One read
  // ahead before and not yet asked for is kept first: it is usually the one wanted now.
  void Prefetch(const std::string& folder) {
    if (ahead_ && ahead_->folder == folder) return;
    for (const auto& e : entries_)
      if (e.first == folder) return;
    if (ahead_) TakeAhead();
    ahead_ = Ahead{folder, workers_.Ahead().Submit([folder] { return ReadListing(folder); })};
  }
  // After the folder changed: a listing read before, or being read, is not used.
  void Forget(const std::string& folder) {
    entries_.remove_if([&](const auto& e) { return e.first == folder; });
    if (ahead_ && ahead_->folder == folder) ahead_.reset();
    ++generation_;
  }
  void Clear() {
    entries_.clear();
    ahead_.reset();
    ++generation_;
  }
  // Changes whenever a listing is dropped: a reference kept from Get() is good while it stays.
  uint64_t generation() const { return generation_; }

 private:
  const Listing& Keep(const std::string& folder, Listing listing) {
    entries_.emplace_front(folder, std::move(listing));
    if (entries_.size() > kMaxFolders) {
      entries_.pop_back();
      ++generation_;
    }
    return entries_.front().second;
  }
  const Listing& TakeAhead() {
    Ahead ahead = std::move(*ahead_);
    ahead_.reset();
    return Keep(ahead.folder, ahead.listing.get());
  }

  static constexpr size_t kMaxFolders = 16;
  struct Ahead {
    std::string folder;
    std::future<Listing> listing;
  };
  platform::Workers& workers_;
  std::list<std::pair<std::string, Listing>> entries_;
  std::optional<Ahead> ahead_;  // the listing being read in the background
  uint64_t generation_ = 0;
};

// The listings of the file layer in use.
ListingCache& Cache();

// Opened without waiting: a FIFO without a reader or writer fails or opens at once. The flag is
// no matter for a regular file; anything else is given back its blocking reads and writes.
// `opened` receives what the file is (st_mode 0 when that could not be told).
int OpenNonBlocking(const std::string& path, int flags, struct stat* opened = nullptr) {
  int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return fd;
  struct stat st;
  if (fstat(fd, &st) != 0) st.st_mode = 0;
  if (!S_ISREG(st.st_mode)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (opened) *opened = st;
  return fd;
}

bool Exists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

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

// Temporary files not yet committed, kept where a signal handler can reach them. A slot is claimed
// (0 to 2), filled, then published (1); the handler removes only published ones. Files are made on
// the background thread too.
constexpr int kTempSlots = 16;
char g_temp_paths[kTempSlots][4096];
std::atomic<int> g_temp_used[kTempSlots];
static_assert(std::atomic<int>::is_always_lock_free, "read by a signal handler");

int RegisterTemp(const std::string& path) {
  if (path.size() >= sizeof g_temp_paths[0]) return -1;
  for (int i = 0; i < kTempSlots; ++i) {
    int free_slot = 0;
    if (!g_temp_used[i].compare_exchange_strong(free_slot, 2)) continue;
    std::memcpy(g_temp_paths[i], path.c_str(), path.size() + 1);
    g_temp_used[i].store(1);
    return i;
  }
  return -1;
}

void ReleaseTemp(int slot) {
  if (slot >= 0) g_temp_used[slot].store(0);
}

}  // namespace

void RemoveTemporaryFilesNow() {
  for (int i = 0; i < kTempSlots; ++i)
    if (g_temp_used[i].load() == 1) unlink(g_temp_paths[i]);
}

namespace {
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

// The host path of a DOS path; find(folder, part, &name) gives the name on disk of a missing part
// matched without regard to case.
template <typename FindName>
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
    root = "/";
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

bool FindIn(const Listing& listing, std::string_view part, std::string* name) {
  FolderNames::Name found;
  if (!listing.names.Find(part, &found)) return false;
  *name = std::string(found.name);
  return true;
}

// Through the cache of listings, for the program's own thread.
bool FindCached(const std::string& folder, std::string_view part, std::string* name) {
  return FindIn(Cache().Get(folder), part, name);
}

// Reading the listing each time, on any thread.
bool FindUncached(const std::string& folder, std::string_view part, std::string* name) {
  return FindIn(ReadListing(folder), part, name);  // the listing lives until the name is copied
}
}  // namespace

std::optional<std::string> HostPath(std::string_view dos) { return ResolveHostPath(dos, FindCached); }

namespace {

// The folder of the last file probed, held open: the pass probes a directory's files one after
// the other, so each probe is one fstatat on a name instead of a walk of the whole path.
struct ProbeFolder {
  std::string dos;   // the folder's DOS text, separator included
  std::string host;  // its host path
  int fd = -1;
  bool searchable = false;  // names in it can be looked up
  const Listing* listing = nullptr;  // its listing, from the cache
  uint64_t listing_generation = 0;
  ~ProbeFolder() {
    if (fd >= 0) close(fd);
  }
};

// The probe folder of the file layer in use.
ProbeFolder& Probe();


// Holds `folder` open as the probe folder; 0 or an errno value.
int OpenProbe(std::string_view folder) {
  ProbeFolder& probe = Probe();
  if (probe.fd >= 0 && probe.dos == folder) return 0;
  if (probe.fd >= 0) close(probe.fd);
  probe.fd = -1;
  probe.dos = std::string(folder);
  probe.listing = nullptr;
  auto host = HostPath(folder);
  if (!host) return ENOENT;
  probe.host = host->empty() ? std::string(".") : *host;
  probe.fd = open(probe.host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (probe.fd < 0) return errno == ENOTDIR ? ENOENT : errno;
  probe.searchable = faccessat(probe.fd, ".", X_OK, AT_EACCESS) == 0;
  return 0;
}

// The cache's name of a folder's listing: its host path without a final slash, empty for ".".
std::string ListingKey(std::string key) {
  if (key.size() > 1 && key.back() == '/') key.pop_back();
  return key == "." ? std::string() : key;
}

// The probe folder's listing.
const Listing& ProbeListing() {
  ProbeFolder& probe = Probe();
  if (probe.listing && probe.listing_generation == Cache().generation()) return *probe.listing;
  probe.listing = &Cache().Get(ListingKey(probe.host));
  probe.listing_generation = Cache().generation();
  return *probe.listing;
}

int StatInFolder(std::string_view folder, std::string_view name, struct stat* st) {
  if (int e = OpenProbe(folder)) return e;
  ProbeFolder& probe = Probe();
  std::string leaf(name);
  if (fstatat(probe.fd, leaf.c_str(), st, 0) == 0) return 0;
  int e = errno;
  if (e != ENOENT) return e == ENOTDIR ? ENOENT : e;
  FolderNames::Name found;
  if (!ProbeListing().names.Find(leaf, &found)) return ENOENT;
  return fstatat(probe.fd, std::string(found.name).c_str(), st, 0) == 0 ? 0 : errno;
}

// A DOS path split into its folder (separator included) and a plain file name; false when the
// path has no folder part or its last part is not a plain name.
bool SplitPlain(std::string_view dos_path, std::string_view* folder, std::string_view* name) {
  if (dos_path.empty()) return false;
  size_t sep = dos_path.size();
  while (sep > 0 && dos_path[sep - 1] != '\\' && dos_path[sep - 1] != '/') --sep;
  sep = sep == 0 ? std::string_view::npos : sep - 1;  // the last separator
  *name = sep == std::string_view::npos ? dos_path : dos_path.substr(sep + 1);
  bool plain_name = *name != "." && *name != ".." && !name->empty() && name->find(':') == std::string_view::npos;
  if (!plain_name || sep == std::string_view::npos || (sep == 0 && dos_path[0] == '/')) return false;
  *folder = dos_path.substr(0, sep + 1);
  return true;
}

// stat of a DOS path without regard to case.
int StatDos(std::string_view dos_path, struct stat* st) {
  if (dos_path.empty()) return ENOENT;
  std::string_view folder, name;
  if (SplitPlain(dos_path, &folder, &name)) return StatInFolder(folder, name, st);
  auto host = HostPath(dos_path);
  if (!host || host->empty()) return ENOENT;
  if (stat(host->c_str(), st) == 0) return 0;
  int e = errno;
  return e == ENOTDIR ? ENOENT : e;
}
}  // namespace

int Attributes(std::string_view dos_path) {
  struct stat st;
  return StatDos(dos_path, &st);
}

void PrefetchListing(std::string_view dos_folder) {
  auto host = HostPath(dos_folder);
  if (host) Cache().Prefetch(ListingKey(*host));
}

int ListedAttributes(std::string_view dos_path) {
  struct stat st;
  std::string_view folder, name;
  if (!SplitPlain(dos_path, &folder, &name)) return StatDos(dos_path, &st);
  if (int e = OpenProbe(folder)) return e;
  ProbeFolder& probe = Probe();
  const Listing& listing = ProbeListing();
  // A folder that cannot be read or searched answers name by name.
  if (!listing.read || !probe.searchable) return StatInFolder(folder, name, &st);
  FolderNames::Name found;
  if (!listing.names.Find(name, &found)) return ENOENT;
  if (found.type == DT_REG || found.type == DT_DIR) return 0;
  // A link (followed as stat does) or an entry of unknown type.
  if (fstatat(probe.fd, std::string(found.name).c_str(), &st, 0) == 0) return 0;
  return errno == ENOTDIR ? ENOENT : errno;
}

std::optional<uint64_t> FileSize(std::string_view dos_path, int* err) {
  struct stat st;
  if (int e = StatDos(dos_path, &st); e != 0) {
    if (err) *err = e;
    return std::nullopt;
  }
  if (S_ISDIR(st.st_mode)) {  // a folder has no size of its own, as on DOS
    if (err) *err = EISDIR;
    return std::nullopt;
  }
  return static_cast<uint64_t>(st.st_size);
}

// One name's answer: taken by the caller, or by the search and then found.
struct FolderSizes::Answer {
  enum State : int { kOpen, kCaller, kSearching, kFound };
  std::atomic<int> state{kOpen};
  bool known = false;  // false: the exact name was not there, the caller looks further
  int err = 0;
  uint64_t bytes = 0;
};

FolderSizes::FolderSizes(std::string_view dos_folder, std::vector<std::string> names)
    : folder_(dos_folder), names_(std::move(names)), answers_(new Answer[names_.size()]) {
  // Only the names FileSize looks up as a plain name of this folder are searched for.
  std::string_view folder, name;
  if (names_.empty() || !SplitPlain(folder_ + names_.front(), &folder, &name) || folder != folder_) return;
  auto host = HostPath(folder_);
  if (!host) return;
  int fd = open(host->empty() ? "." : host->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  search_ = FileLayer::Current().workers().Sizes().Submit([this, fd] {
    Search(fd);
    close(fd);
  });
}

FolderSizes::~FolderSizes() {
  stop_ = true;
  if (search_.valid()) search_.wait();
}

void FolderSizes::Search(int folder_fd) {
  for (size_t i = names_.size(); i-- > 0 && !stop_;) {
    Answer& a = answers_[i];
    int open_state = Answer::kOpen;
    if (!a.state.compare_exchange_strong(open_state, Answer::kSearching)) return;  // the caller is here
    std::string_view folder, name;
    struct stat st;
    if (SplitPlain(folder_ + names_[i], &folder, &name) && folder == folder_) {
      if (fstatat(folder_fd, names_[i].c_str(), &st, 0) == 0) {
        a.known = true;
        if (S_ISDIR(st.st_mode))
          a.err = EISDIR;
        else
          a.bytes = static_cast<uint64_t>(st.st_size);
      } else if (errno != ENOENT) {  // a missing name may still be there in another case
        a.known = true;
        a.err = errno == ENOTDIR ? ENOENT : errno;
      }
    }
    a.state.store(Answer::kFound);
    a.state.notify_one();
  }
}

std::optional<uint64_t> FolderSizes::Size(size_t i, std::string_view name, int* err) {
  auto ask = [&] { return FileSize(folder_ + std::string(name), err); };
  if (i >= names_.size() || names_[i] != name) return ask();
  Answer& a = answers_[i];
  int open_state = Answer::kOpen;
  if (a.state.compare_exchange_strong(open_state, Answer::kCaller)) return ask();
  for (int s = a.state.load(); s != Answer::kFound; s = a.state.load()) a.state.wait(s);
  if (!a.known) return ask();
  if (a.err) {
    if (err) *err = a.err;
    return std::nullopt;
  }
  return a.bytes;
}

bool Remove(std::string_view dos_path) {
  auto host = HostPath(dos_path);
  if (!host || host->empty()) return false;
  bool ok = unlink(host->c_str()) == 0;
  if (ok) Cache().Forget(FolderOf(*host));
  return ok;
}

std::error_code CopyFile(std::string_view from, std::string_view to) {
  auto source = HostPath(from);
  auto target = HostPath(to);
  if (!source || !target) return std::make_error_code(std::errc::no_such_file_or_directory);
  std::error_code error;
  std::filesystem::copy_file(*source, *target, std::filesystem::copy_options::overwrite_existing, error);
  Cache().Forget(FolderOf(*target));
  return error;
}

std::error_code Rename(std::string_view from, std::string_view to) {
  auto source = HostPath(from);
  auto target = HostPath(to);
  if (!source || !target) return std::make_error_code(std::errc::no_such_file_or_directory);
  std::error_code error;
  std::filesystem::rename(*source, *target, error);
  Cache().Forget(FolderOf(*source));
  Cache().Forget(FolderOf(*target));
  return error;
}

void ForgetListings() {
  Cache().Clear();
  ProbeFolder& probe = Probe();
  if (probe.fd >= 0) close(probe.fd);
  probe.fd = -1;
  probe.dos.clear();
  probe.listing = nullptr;
}

// ---- reading ----

std::unique_ptr<InFile> InFile::Open(std::string_view dos_path, Sharing sharing, int* err) {
  auto set = [&](int e) {
    if (err) *err = e;
    return nullptr;
  };
  auto host = HostPath(dos_path);
  if (!host || host->empty()) return set(ENOENT);
  // Only a regular file holds data: a folder, device, FIFO or socket is a file that cannot be
  // opened, and none is opened at all (a FIFO would wait for a writer, a device may act on it).
  struct stat st;
  if (stat(host->c_str(), &st) != 0) return set(errno == ENOTDIR ? ENOENT : errno);
  if (!S_ISREG(st.st_mode)) return set(EACCES);
  int fd = OpenNonBlocking(*host, O_RDONLY, &st);
  if (fd < 0) return set(errno);
  if (!S_ISREG(st.st_mode)) {  // it changed in between
    close(fd);
    return set(EACCES);
  }
  int lock = 0;
  if (sharing == Sharing::DenyWrite) lock = LOCK_SH;
  if (sharing == Sharing::DenyReadWrite) lock = LOCK_EX;
  if (lock && flock(fd, lock | LOCK_NB) != 0) {
    close(fd);
    return set(EACCES);  // a sharing violation reads as access denied
  }
  if (err) *err = 0;
  return std::unique_ptr<InFile>(new InFile(fd));
}

InFile::~InFile() { close(fd_); }

uint64_t InFile::Length() const {
  struct stat st;
  if (fstat(fd_, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

size_t InFile::ReadAt(uint64_t offset, void* buffer, size_t n) const {
  size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < n) {
    ssize_t r = pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

std::string InFile::ReadAll(size_t max_bytes) const {
  std::string out;
  char buf[65536];
  uint64_t off = 0;
  while (out.size() < max_bytes) {
    size_t want = std::min(sizeof buf, max_bytes - out.size());
    size_t got = ReadAt(off, buf, want);
    if (got == 0) break;
    out.append(buf, got);
    off += got;
  }
  return out;
}

// ---- writing ----

namespace {
// Where an output goes, or the errno value of the failure: a temporary file made beside the file it
// is to replace at Commit, or (path empty) the file itself, written in place.
struct MadeTemp {
  int fd = -1;
  std::string final_path;  // the file replaced or written: symbolic links followed
  std::string path;        // the temporary file; empty when the file is written in place
  int slot = -1;           // its entry in the list a signal handler removes
  int err = 0;
};

mode_t DefaultMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// DOS's null device: "NUL" in any case, with or without a folder or an extension.
bool IsNullDevice(std::string_view dos_path) {
  size_t start = dos_path.find_last_of("\\/:");
  std::string_view name = start == std::string_view::npos ? dos_path : dos_path.substr(start + 1);
  name = name.substr(0, name.find('.'));
  return name.size() == 3 && std::toupper(static_cast<unsigned char>(name[0])) == 'N' &&
         std::toupper(static_cast<unsigned char>(name[1])) == 'U' &&
         std::toupper(static_cast<unsigned char>(name[2])) == 'L';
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

// What a name ends on once its links are followed (`target`) and that file's stat: 0, ENOENT when
// it is not there (target is then the name it would have), or another errno value.
int StatTarget(const std::string& host, std::string* target, struct stat* st) {
  *target = host;
  if (lstat(host.c_str(), st) != 0) return errno;
  if (!S_ISLNK(st->st_mode)) return 0;
  if (!FollowLinks(host, target)) return ELOOP;
  return stat(target->c_str(), st) == 0 ? 0 : errno;
}

// The marker of the temporary files of this program, ".NAME.vtx-PID-XXXXXX", and of a run's own
// files, ".NAME.vtx-PID".
constexpr std::string_view kTempMark = ".vtx-";

// The process that made a temporary file or a run's own file, or 0 when the name is not one.
pid_t TemporaryFileOwner(std::string_view name) {
  if (name.size() < 2 || name.front() != '.') return 0;
  size_t mark = name.rfind(kTempMark);
  if (mark == std::string_view::npos || mark == 0) return 0;
  std::string_view rest = name.substr(mark + kTempMark.size());
  size_t dash = rest.find('-');
  if (dash == std::string_view::npos) dash = rest.size();  // a run's own file
  else if (rest.size() - dash - 1 != 6) return 0;
  if (dash == 0 || dash > 9) return 0;
  long pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  for (char c : rest.substr(std::min(dash + 1, rest.size())))
    if (!std::isalnum(static_cast<unsigned char>(c))) return 0;
  return pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

// The folders a run has searched for leftovers, by name (a folder removed and made again is
// another). Files are made on the read-ahead thread too.
class SweptFolders {
 public:
  // True the first time a folder is asked about.
  bool First(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_.insert(folder).second;
  }

 private:
  std::mutex mutex_;
  std::unordered_set<std::string> done_;
};

bool Later(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Once a run, before it first makes a file in a folder: the temporary files that runs which no
// longer live left there (killed before they could remove them) are removed. Those of a live
// process are another node's work in progress and stay. Safe on any thread.
//
// A folder is searched only when a leftover can be in it: when the file to be replaced is not
// there (`replaced` null), or the folder changed after that file was last put in place. Reading
// the listing of every folder a FILES.BBS goes to would cost as much as the listing itself
// (a third of a second for a thousand folders of a thousand files).
//
// `swept` holds the folders searched so far in the run.
void RemoveLeftovers(SweptFolders& swept, const std::string& folder, const struct stat* replaced) {
  if (!swept.First(folder)) return;
  const char* path = folder.empty() ? "." : folder.c_str();
  struct stat folder_st;
  if (replaced && stat(path, &folder_st) == 0 && !Later(folder_st.st_mtim, replaced->st_ctim)) return;
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* d = fdopendir(fd);
  if (!d) {
    close(fd);
    return;
  }
  const pid_t self = getpid();
  while (struct dirent* e = readdir(d)) {
    pid_t owner = TemporaryFileOwner(e->d_name);
    if (owner == 0 || owner == self || (e->d_type != DT_REG && e->d_type != DT_UNKNOWN)) continue;
    if (kill(owner, 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
    struct stat file;
    if (fstatat(dirfd(d), e->d_name, &file, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(file.st_mode))
      unlinkat(dirfd(d), e->d_name, 0);
  }
  closedir(d);
}

// The file itself, opened to be written over from its start.
MadeTemp InPlace(const std::string& target, int flags) {
  MadeTemp made;
  made.final_path = target;
  made.fd = OpenNonBlocking(target, O_WRONLY | flags);
  if (made.fd < 0) made.err = errno;
  return made;
}

// The owner and group of a file replaced, given to the file replacing it as far as the run may:
// only root gives a file away, and anyone else keeps at least the group when they belong to it.
void KeepOwner(int fd, const struct stat& replaced) {
  struct stat st;
  if (fstat(fd, &st) != 0 || (st.st_uid == replaced.st_uid && st.st_gid == replaced.st_gid)) return;
  int kept = fchown(fd, replaced.st_uid, replaced.st_gid);
  if (kept != 0) kept = fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
  (void)kept;
}

// The answer of a file made ahead that is to be written in place: it is opened when asked for.
constexpr int kOpenWhenAsked = EAGAIN;

// Where an output named `host` is written; safe on any thread. A file is replaced in the folder of
// the file its links end on, with the owner, group and mode of the file replaced (default_mode for
// a new one). A device or FIFO, a file with more than one link, and a writable file in a folder no
// file can be made in are written in place (unless `ahead`: nothing is opened in place before it
// is asked for).
MadeTemp MakeTemp(SweptFolders& swept, const std::string& host, mode_t default_mode, bool ahead = false) {
  MadeTemp made;
  auto in_place = [&](const std::string& target, int flags) {
    if (!ahead) return InPlace(target, flags);
    MadeTemp later;
    later.err = kOpenWhenAsked;
    return later;
  };
  std::string target;
  struct stat st;
  const int found = StatTarget(host, &target, &st);
  const bool exists = found == 0;
  if (!exists && found != ENOENT) {
    made.err = found;
    return made;
  }
  if (exists) {
    if (S_ISDIR(st.st_mode)) {
      made.err = EISDIR;
      return made;
    }
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return in_place(target, 0);
    if (!S_ISREG(st.st_mode)) {
      made.err = EACCES;  // a block device or a socket is no place for a text file
      return made;
    }
    if (st.st_nlink > 1) return in_place(target, O_TRUNC);
  }
  std::string folder = FolderOf(target);
  RemoveLeftovers(swept, folder, exists ? &st : nullptr);
  std::string base = target.substr(folder.empty() ? 0 : target.rfind('/') + 1);
  std::string temp = Join(folder, "." + base + std::string(kTempMark) + std::to_string(getpid()) + "-XXXXXX");
  std::vector<char> tmpl(temp.begin(), temp.end());
  tmpl.push_back('\0');
  int fd = mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) {
    if (errno == EACCES && exists) return in_place(target, O_TRUNC);  // DOS writes it all the same
    made.err = errno;
    return made;
  }
  if (exists) {
    KeepOwner(fd, st);
    fchmod(fd, st.st_mode & 07777);
  } else {
    fchmod(fd, default_mode);
  }
  made.fd = fd;
  made.final_path = target;
  made.path = tmpl.data();
  made.slot = RegisterTemp(made.path);
  return made;
}

void Unmake(MadeTemp& made) {
  if (made.fd < 0) return;
  close(made.fd);
  if (!made.path.empty()) unlink(made.path.c_str());
  ReleaseTemp(made.slot);
  made.fd = -1;
}

// The host path an output of this DOS name is written to; nothing when it names no file.
std::optional<std::string> CreatableHost(std::string_view dos_path, std::optional<std::string> host) {
  if (IsNullDevice(dos_path)) return std::string(kNullDevice);
  if (!host || host->empty() || host->back() == '/') return std::nullopt;
  return host;
}

// The one temporary file made ahead, on the read-ahead thread, for a Create soon to come. The thread
// finds the host path too, with listings of its own.
class TempAhead {
 public:
  TempAhead(platform::Workers& workers, SweptFolders& swept) : workers_(workers), swept_(swept) {}
  ~TempAhead() { Drop(); }
  void Start(std::string_view dos_path) {
    if (ahead_ && ahead_->dos_path == dos_path) return;
    Drop();
    std::future<Made> result =
        workers_.Ahead().Submit([dos = std::string(dos_path), mode = DefaultMode(), &swept = swept_] {
          Made made;
          made.host = CreatableHost(dos, ResolveHostPath(dos, FindUncached));
          if (made.host)
            made.temp = MakeTemp(swept, *made.host, mode, true);
          else
            made.temp.err = ENOENT;
          return made;
        });
    ahead_ = Ahead{std::string(dos_path), std::move(result)};
  }
  // The file made for dos_path and its host path, if one was.
  bool Take(std::string_view dos_path, std::optional<std::string>* host, MadeTemp* temp) {
    if (!ahead_ || ahead_->dos_path != dos_path) return false;
    Made made = ahead_->made.get();
    ahead_.reset();
    *host = std::move(made.host);
    *temp = std::move(made.temp);
    return true;
  }
  void Drop() {
    if (!ahead_) return;
    Made made = ahead_->made.get();
    Unmake(made.temp);
    ahead_.reset();
  }

 private:
  struct Made {
    std::optional<std::string> host;
    MadeTemp temp;
  };
  struct Ahead {
    std::string dos_path;
    std::future<Made> made;
  };
  platform::Workers& workers_;
  SweptFolders& swept_;
  std::optional<Ahead> ahead_;
};
}  // namespace

struct FileLayer::State {
  explicit State(platform::Workers& workers) : cache(workers), made_ahead(workers, swept) {}
  ListingCache cache;
  ProbeFolder probe;
  SweptFolders swept;
  TempAhead made_ahead;  // its work uses `swept`: it goes first
};

namespace {
FileLayer* g_current = nullptr;

ListingCache& Cache() { return FileLayer::Current().state().cache; }
ProbeFolder& Probe() { return FileLayer::Current().state().probe; }
TempAhead& MadeAhead() { return FileLayer::Current().state().made_ahead; }
SweptFolders& Swept() { return FileLayer::Current().state().swept; }
}  // namespace

FileLayer::FileLayer(platform::Workers& workers)
    : workers_(workers), state_(std::make_unique<State>(workers)), previous_(g_current) {
  g_current = this;
}

FileLayer::~FileLayer() {
  state_.reset();
  g_current = previous_;
}

FileLayer& FileLayer::Current() {
  if (!g_current) {
    std::fputs("dosfs: no file layer was made: the program's main makes one\n", stderr);
    std::abort();
  }
  return *g_current;
}

void PrepareCreate(std::string_view dos_path) { MadeAhead().Start(dos_path); }

std::string OwnFileName(std::string_view dos_name) {
  size_t leaf = dos_name.find_last_of("\\/:");
  leaf = leaf == std::string_view::npos ? 0 : leaf + 1;
  return std::string(dos_name.substr(0, leaf)) + "." + std::string(dos_name.substr(leaf)) + std::string(kTempMark) +
         std::to_string(getpid());
}

void DropPreparedFile() { MadeAhead().Drop(); }

std::unique_ptr<OutFile> OutFile::Create(std::string_view dos_path, int* err) {
  std::optional<std::string> host;
  MadeTemp made;
  // One made ahead that failed, or is to be written in place, is made now.
  if (!MadeAhead().Take(dos_path, &host, &made) || made.err) {
    host = CreatableHost(dos_path, HostPath(dos_path));
    if (host) made = MakeTemp(Swept(), *host, DefaultMode());
  }
  if (!host) {
    if (err) *err = ENOENT;
    return nullptr;
  }
  if (err) *err = made.err;
  if (made.err) return nullptr;
  auto out = std::unique_ptr<OutFile>(new OutFile(made.fd, made.final_path, made.path));
  out->temp_slot_ = made.slot;
  return out;
}

std::unique_ptr<OutFile> OutFile::Append(std::string_view dos_path, int* err) {
  auto host = CreatableHost(dos_path, HostPath(dos_path));
  if (!host) {
    if (err) *err = ENOENT;
    return nullptr;
  }
  struct stat st;
  int fd = OpenNonBlocking(*host, O_WRONLY | O_APPEND | O_CREAT, &st);
  if (fd < 0) {
    if (err) *err = errno;
    return nullptr;
  }
  if (st.st_mode == 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    if (err) *err = EISDIR;
    return nullptr;
  }
  Cache().Forget(FolderOf(*host));
  if (err) *err = 0;
  return std::unique_ptr<OutFile>(new OutFile(fd, *host, std::string()));
}

OutFile::OutFile(int fd, std::string final_path, std::string temp_path)
    : fd_(fd), final_path_(std::move(final_path)), temp_path_(std::move(temp_path)),
      buffer_(new char[kBufferBytes]) {}

OutFile::~OutFile() { Discard(); }

void OutFile::WriteInBackground() {
  if (fd_ < 0 || behind_) return;
  spare_.reset(new char[kBufferBytes]);
  behind_ = std::make_unique<platform::WriteBehind>(fd_);
}

void OutFile::WriteLarge(const void* data, size_t n) {
  Spill();
  if (n >= kBufferBytes) {
    // Written at once rather than through the buffer.
    Settle();
    WriteOut(static_cast<const char*>(data), n);
    return;
  }
  std::memcpy(buffer_.get(), data, n);
  used_ = n;
}

void OutFile::WriteOut(const char* p, size_t n) {
  if (fd_ < 0 || error_) return;
  error_ = platform::WriteAll(fd_, p, n);
}

void OutFile::Spill() {
  if (behind_ && used_ > 0) {
    behind_->Write(buffer_.get(), used_);  // returns when spare_'s bytes are written
    buffer_.swap(spare_);
  } else {
    WriteOut(buffer_.get(), used_);
  }
  used_ = 0;
}

void OutFile::Settle() {
  if (!behind_) return;
  if (int err = behind_->Wait(); err && !error_) error_ = err;
}

bool OutFile::Flush() {
  if (fd_ < 0) return false;
  Spill();
  Settle();
  return error_ == 0;
}

bool OutFile::Commit() {
  bool ok = CommitFile(FileLayer::Current().workers());
  Cache().Forget(FolderOf(final_path_));
  return ok;
}

PendingCommit OutFile::CommitLater(std::unique_ptr<OutFile> file) {
  PendingCommit pending;
  pending.folder_ = FolderOf(file->final_path_);
  platform::Workers& workers = FileLayer::Current().workers();
  pending.done_ = workers.Commits().Submit(
      [f = std::shared_ptr<OutFile>(std::move(file)), &workers] { return f->CommitFile(workers); });
  return pending;
}

PendingCommit& PendingCommit::operator=(PendingCommit&& other) {
  if (done_.valid()) done_.wait();
  done_ = std::move(other.done_);
  folder_ = std::move(other.folder_);
  return *this;
}

PendingCommit::~PendingCommit() {
  if (done_.valid()) done_.wait();
}

bool PendingCommit::Wait() {
  bool ok = done_.get();
  Cache().Forget(folder_);
  return ok;
}

bool PendingCommit::InFolder(std::string_view dos_folder) const {
  auto host = HostPath(dos_folder);
  return host && ListingKey(*host) == ListingKey(folder_);
}

bool OutFile::CommitFile(platform::Workers& workers) {
  if (fd_ < 0) return false;
  Flush();
  behind_.reset();
  if (close(fd_) != 0 && !error_) error_ = errno;
  fd_ = -1;
  if (temp_path_.empty()) return error_ == 0;
  if (!error_) {
    // The file replaced is held across the rename, so that freeing it falls to the closing thread.
    int replaced = open(final_path_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (rename(temp_path_.c_str(), final_path_.c_str()) != 0) error_ = errno;
    if (replaced >= 0) workers.CloseLater(replaced);
  }
  if (error_) unlink(temp_path_.c_str());
  ReleaseTemp(temp_slot_);
  temp_slot_ = -1;
  temp_path_.clear();
  return error_ == 0;
}

void OutFile::Discard() {
  if (fd_ >= 0) {
    if (temp_path_.empty()) Flush();
    behind_.reset();  // the writer is done with the descriptor before it is closed
    close(fd_);
    fd_ = -1;
  }
  if (!temp_path_.empty()) {
    unlink(temp_path_.c_str());
    ReleaseTemp(temp_slot_);
    temp_slot_ = -1;
    temp_path_.clear();
  }
  used_ = 0;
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
