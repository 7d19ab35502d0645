// Files written whole or appended to, temporary files, leftovers, files made ahead, copies, renames.
#include "platform/out_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <vector>

#include "platform/dos_paths.h"
#include "platform/file_layer.h"
#include "platform/folder_cache.h"
#include "platform/in_file.h"
#include "platform/workers.h"
#include "platform/write_behind.h"

namespace dosfs {
namespace {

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
ListingCache& Cache() { return FileLayer::Current().listings(); }
TempAhead& MadeAhead() { return FileLayer::Current().made_ahead(); }
SweptFolders& Swept() { return FileLayer::Current().swept(); }

mode_t DefaultMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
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
}  // namespace

void TempAhead::Start(std::string_view dos_path) {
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

void TempAhead::Drop() {
  if (!ahead_) return;
  Made made = ahead_->made.get();
  Unmake(made.temp);
  ahead_.reset();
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

OutFile::OutFile(int fd, std::string final_path, std::string temp_path, size_t capacity)
    : capacity_(capacity), fd_(fd), final_path_(std::move(final_path)), temp_path_(std::move(temp_path)),
      buffer_(new char[capacity]) {}

OutFile::~OutFile() { Discard(); }

std::unique_ptr<OutFile> OutFile::InMemory(size_t expected) {
  std::unique_ptr<OutFile> file(new OutFile(-1, std::string(), std::string(), kMemoryBufferBytes));
  file->in_memory_ = true;
  file->held_.reserve(expected);
  return file;
}

std::string OutFile::TakeHeld() {
  Spill();
  std::string taken;
  taken.swap(held_);
  return taken;
}

void OutFile::WriteInBackground() {
  if (fd_ < 0 || behind_) return;
  spare_.reset(new char[kBufferBytes]);
  // A file renamed over an old one is written out by the rename; its writing out is started as it
  // is written instead.
  struct stat st;
  const bool replaces = !temp_path_.empty() && stat(final_path_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  behind_ = std::make_unique<platform::WriteBehind>(fd_, replaces);
}

void OutFile::WriteLarge(const void* data, size_t n) {
  Spill();
  if (n >= capacity_) {
    // Written at once rather than through the buffer.
    Settle();
    WriteOut(static_cast<const char*>(data), n);
    return;
  }
  std::memcpy(buffer_.get(), data, n);
  used_ = n;
}

void OutFile::WriteOut(const char* p, size_t n) {
  if (in_memory_) {
    held_.append(p, n);
    return;
  }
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
  pending.key_ = ListingKey(pending.folder_);
  platform::Workers& workers = FileLayer::Current().workers();
  // Commits in one folder are done one after the other, in order; those of other folders side by side.
  pending.done_ = workers.Commits(std::hash<std::string>{}(pending.key_)).Submit(
      [f = std::shared_ptr<OutFile>(std::move(file)), &workers] { return f->CommitFile(workers); });
  return pending;
}

PendingCommit& PendingCommit::operator=(PendingCommit&& other) {
  if (done_.valid()) done_.wait();
  done_ = std::move(other.done_);
  folder_ = std::move(other.folder_);
  key_ = std::move(other.key_);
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

std::optional<std::string> PendingCommit::FolderKey(std::string_view dos_folder) {
  auto host = HostPath(dos_folder);
  if (!host) return std::nullopt;
  return ListingKey(*host);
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

std::error_code Remove(std::string_view dos_path) {
  auto host = HostPath(dos_path);
  if (!host || host->empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  if (unlink(host->c_str()) != 0) return std::error_code(errno, std::generic_category());
  Cache().Forget(FolderOf(*host));
  return std::error_code();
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

}  // namespace dosfs
