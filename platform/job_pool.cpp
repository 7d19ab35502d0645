// The job pool: its threads, started with it and ended at its destruction.
#include "platform/job_pool.h"

#include <signal.h>

namespace platform {

JobPool::JobPool(unsigned threads, size_t max_jobs) : max_jobs_(max_jobs) {
  sigset_t all, old;
  sigfillset(&all);
  // New threads inherit this mask, so it is set before they start and the caller's own is restored
  // after.
  pthread_sigmask(SIG_SETMASK, &all, &old);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Loop(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

JobPool::~JobPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so that a worker about to sleep cannot miss the wakeup.
    stop_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void JobPool::Post(std::function<void()> job) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Only queued jobs count, not running ones.
    if (max_jobs_) room_.wait(lock, [this] { return jobs_.size() < max_jobs_; });
    jobs_.push_back(std::move(job));
  }
  changed_.notify_one();
}

void JobPool::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !jobs_.empty() || stop_; });
    // Empty here means stop_ is set; jobs still queued are run first.
    if (jobs_.empty()) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    // Unlocked so that other threads can post and take jobs meanwhile.
    lock.unlock();
    if (max_jobs_) room_.notify_all();
    job();
    lock.lock();
  }
}

}  // namespace platform
