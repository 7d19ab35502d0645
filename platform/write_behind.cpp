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
    // A large file renamed over an old one is written out all at once by the rename (ext4), so
    // writing out is started as it goes. Only a start: nothing waits for the disk here.
    if (start_writeout_ && !err && written_ - started_ >= kWriteOutBytes) {
      sync_file_range(fd_, static_cast<off_t>(started_), static_cast<off_t>(written_ - started_), SYNC_FILE_RANGE_WRITE);
      started_ = written_;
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
