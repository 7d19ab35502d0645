// The background thread: started with its object, ended at its destruction.
#include "platform/background.h"

#include <sched.h>
#include <signal.h>

namespace platform {

// Counts the cores this process may run on, and runs posted jobs in order on one thread. Post
// queues a job and wakes Loop, which runs it with the mutex released so that others can post
// meanwhile. The destructor sets the stop flag and joins; Loop returns only on an empty queue, so
// jobs already posted still run.
size_t UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int n = CPU_COUNT(&set);
  return n > 0 ? static_cast<size_t>(n) : 1;
}

Background::Background(size_t max_jobs) : max_jobs_(max_jobs) {
  sigset_t all, old;
  sigfillset(&all);
  // A new thread inherits its creator's signal mask, so blocking here keeps handlers off the
  // worker.
  pthread_sigmask(SIG_SETMASK, &all, &old);
  thread_ = std::thread([this] { Loop(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

Background::~Background() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_one();
  thread_.join();
}

void Background::Post(std::function<void()> job) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (max_jobs_) room_.wait(lock, [this] { return jobs_.size() < max_jobs_; });
    jobs_.push_back(std::move(job));
  }
  changed_.notify_one();
}

void Background::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !jobs_.empty() || stop_; });
    if (jobs_.empty()) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    if (max_jobs_) room_.notify_all();
    job();
    lock.lock();
  }
}

}  // namespace platform
