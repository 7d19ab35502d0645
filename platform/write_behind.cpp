// The writer thread of a WriteBehind: one hand-over at a time, in order.
#include "platform/write_behind.h"

#include <signal.h>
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

WriteBehind::WriteBehind(int fd) : fd_(fd) {
  // The thread takes no signal: they stay with the program's own thread, whose handlers and
  // interrupted calls expect them.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  thread_ = std::thread([this] { Loop(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

WriteBehind::~WriteBehind() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    WaitIdle(lock);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void WriteBehind::WaitIdle(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return data_ == nullptr; });
}

void WriteBehind::Write(const char* p, size_t n) {
  if (n == 0) return;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    WaitIdle(lock);
    data_ = p;
    size_ = n;
  }
  changed_.notify_all();
}

int WriteBehind::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  WaitIdle(lock);
  return error_;
}

void WriteBehind::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return data_ != nullptr || stop_; });
    if (data_ == nullptr) return;  // stopped with nothing left
    const char* p = data_;
    size_t n = size_;
    bool failed = error_ != 0;
    lock.unlock();
    int err = failed ? 0 : WriteAll(fd_, p, n);
    lock.lock();
    if (err) error_ = err;
    data_ = nullptr;
    changed_.notify_all();
  }
}

}  // namespace platform
