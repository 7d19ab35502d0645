// Write-behind: each hand-over one job of the file's own background thread.
#include "platform/write_behind.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

int WriteAll(int fd, const char* p, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t w = write(fd, p + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? errno : EIO;
    done += static_cast<size_t>(w);
  }
  return 0;
}

void WriteBehind::Write(const char* p, size_t n) {
  if (Wait() != 0 || n == 0) return;
  last_ = thread_.Submit([fd = fd_, p, n] { return WriteAll(fd, p, n); });
}

int WriteBehind::Wait() {
  if (last_.valid()) {
    int err = last_.get();
    if (err && !error_) error_ = err;
  }
  return error_;
}

}  // namespace platform
