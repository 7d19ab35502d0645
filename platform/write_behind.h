// A file's buffers written on a thread of their own: the next buffer is filled while the last one
// goes to the kernel.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace platform {

class WriteBehind {
 public:
  explicit WriteBehind(int fd);
  ~WriteBehind();  // waits for what was handed over, then ends the thread
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Hands over n bytes at p, to be written after everything handed over before. Returns once the
  // previous hand-over is written: its bytes may then be reused; these must stay as they are until
  // the next Write or Wait returns. Nothing more is written after a failed write.
  void Write(const char* p, size_t n);
  // Waits until everything handed over is written; the first write error (an errno value), or 0.
  int Wait();

 private:
  void Loop();
  void WaitIdle(std::unique_lock<std::mutex>& lock);

  const int fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  const char* data_ = nullptr;  // the hand-over not yet written, or null
  size_t size_ = 0;
  bool stop_ = false;
  int error_ = 0;
  std::thread thread_;
};

// Writes all n bytes, going on after EINTR and short writes; 0 or the errno value of the failure.
int WriteAll(int fd, const char* p, size_t n);

}  // namespace platform
