// A file's buffers written on a thread of their own: the next buffer is filled while the last one
// goes to the kernel.
#pragma once
#include <cstddef>
#include <cstdint>
#include <future>

#include "platform/background.h"

namespace platform {

class WriteBehind {
 public:
  // With start_writeout, the kernel is asked to start writing out what was written every
  // kWriteOutBytes (see Write).
  WriteBehind(int fd, bool start_writeout) : fd_(fd), start_writeout_(start_writeout) {}
  ~WriteBehind() { Wait(); }

  // Hands over n bytes at p, to be written after everything handed over before. Returns once the
  // previous hand-over is written: its bytes may then be reused; these must stay as they are until
  // the next Write or Wait returns. Nothing more is written after a failed write.
  void Write(const char* p, size_t n);
  // Waits until everything handed over is written; the first write error (an errno value), or 0.
  int Wait();

 private:
  const int fd_;
  const bool start_writeout_;
  static constexpr uint64_t kWriteOutBytes = 16 << 20;
  uint64_t written_ = 0, started_ = 0;  // by the thread's jobs
  std::future<int> last_;  // the write handed over last
  int error_ = 0;
  Background thread_;
};

// Writes all n bytes, going on after EINTR and short writes; 0 or the errno value of the failure.
int WriteAll(int fd, const char* p, size_t n);

}  // namespace platform
