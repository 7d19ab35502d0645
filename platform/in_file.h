// Files opened for reading: only a regular file opens, a sharing mode is a lock, and no open waits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct stat;

namespace dosfs {

enum class Sharing { Compatibility, DenyNone, DenyWrite, DenyReadWrite };

// A file opened for reading. Anything but a regular file (a folder, a device, a FIFO, a socket), or a
// lock that another process holds against the requested sharing mode, is a failed open; an open never
// waits.
class InFile {
 public:
  static std::unique_ptr<InFile> Open(std::string_view dos_path, Sharing sharing, int* err = nullptr);
  // The regular file `name` of an open folder (a host name, as it stands), opened as Open opens it.
  // Called on any thread.
  static std::unique_ptr<InFile> OpenAt(int folder_fd, const std::string& name, Sharing sharing, int* err = nullptr);
  ~InFile();
  InFile(const InFile&) = delete;
  InFile& operator=(const InFile&) = delete;

  uint64_t Length() const;  // current length, 0 on error
  // Reads up to n bytes at offset; returns the number read (0 at or past the end, or on error).
  size_t ReadAt(uint64_t offset, void* buffer, size_t n) const;
  // The whole file (at most max_bytes).
  std::string ReadAll(size_t max_bytes = SIZE_MAX) const;

 private:
  explicit InFile(int fd) : fd_(fd) {}
  int fd_;
};

// ---- For the other files of the file layer

// Opened without waiting: a FIFO without a reader or writer fails or opens at once. The flag is
// no matter for a regular file; anything else is given back its blocking reads and writes.
// `opened` receives what the file is (st_mode 0 when that could not be told).
int OpenNonBlocking(const std::string& path, int flags, struct stat* opened = nullptr);

}  // namespace dosfs
