// Write-behind: each hand-over one job of the file's own background thread.
#include "platform/write_behind.h"

#include <fcntl.h>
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
  last_ = thread_.Submit([this, p, n] {
    const int err = WriteAll(fd_, p, n);
    written_ += n;
    // The kernel is asked to start writing out what is written so far, every kFlushBytes: a large
    // file renamed over an old one is otherwise written out all at once by the rename (ext4). Only
    // a start: nothing waits for the disk here, and a file that cannot be synced is no matter.
    if (!err && written_ - flushed_ >= kFlushBytes) {
      sync_file_range(fd_, static_cast<off_t>(flushed_), static_cast<off_t>(written_ - flushed_), SYNC_FILE_RANGE_WRITE);
      flushed_ = written_;
    }
    return err;
  });
}

int WriteBehind::Wait() {
  if (last_.valid()) {
    int err = last_.get();
    if (err && !error_) error_ = err;
  }
  return error_;
}

}  // namespace platform
