// The closing thread: started at the first hand-over, ended (after closing what it holds) at exit.
#include "platform/close_later.h"

#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {
namespace {

class Closer {
 public:
  Closer() {
    sigset_t all, old;  // signals stay with the program's own thread
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    thread_ = std::thread([this] { Loop(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  ~Closer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_one();
    thread_.join();
  }
  void Add(int fd) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      fds_.push_back(fd);
    }
    changed_.notify_one();
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return !fds_.empty() || stop_; });
      if (fds_.empty()) return;
      int fd = fds_.front();
      fds_.pop_front();
      lock.unlock();
      close(fd);
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<int> fds_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace

void CloseLater(int fd) {
  static Closer closer;
  closer.Add(fd);
}

}  // namespace platform
