// Files opened for reading: only regular files, sharing modes as flock locks, positional reads.
#include "platform/in_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/dos_paths.h"

namespace dosfs {

int OpenNonBlocking(const std::string& path, int flags, struct stat* opened) {
  int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return fd;
  struct stat st;
  if (fstat(fd, &st) != 0) st.st_mode = 0;
  if (!S_ISREG(st.st_mode)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (opened) *opened = st;
  return fd;
}

namespace {
// The sharing mode as a lock on the open file; false when another process holds one against it.
bool Lock(int fd, Sharing sharing) {
  int lock = 0;
  if (sharing == Sharing::DenyWrite) lock = LOCK_SH;
  if (sharing == Sharing::DenyReadWrite) lock = LOCK_EX;
  return !lock || flock(fd, lock | LOCK_NB) == 0;
}
}  // namespace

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
  if (!Lock(fd, sharing)) {
    close(fd);
    return set(EACCES);  // a sharing violation reads as access denied
  }
  if (err) *err = 0;
  return std::unique_ptr<InFile>(new InFile(fd));
}

std::unique_ptr<InFile> InFile::OpenAt(int folder_fd, const std::string& name, Sharing sharing, int* err) {
  auto set = [&](int e) {
    if (err) *err = e;
    return nullptr;
  };
  struct stat st;
  if (fstatat(folder_fd, name.c_str(), &st, 0) != 0) return set(errno);
  if (!S_ISREG(st.st_mode)) return set(EACCES);
  int fd = openat(folder_fd, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return set(errno);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !Lock(fd, sharing)) {
    close(fd);
    return set(EACCES);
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

}  // namespace dosfs
