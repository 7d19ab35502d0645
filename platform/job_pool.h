// A fixed number of threads that take jobs from one queue, each as soon as one of them is free.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class JobPool {
 public:
  // The threads take no signal: they stay with the program's own thread. With max_jobs, Post waits
  // while that many jobs are waiting (0: never).
  explicit JobPool(unsigned threads, size_t max_jobs = 0);
  ~JobPool();  // does every job handed over, then ends the threads
  JobPool(const JobPool&) = delete;
  JobPool& operator=(const JobPool&) = delete;

  unsigned size() const { return static_cast<unsigned>(threads_.size()); }
  void Post(std::function<void()> job);
  // Posts job and gives the future of what it returns (or of what it throws).
  template <typename Job>
  auto Submit(Job job) -> std::future<decltype(job())> {
    auto task = std::make_shared<std::packaged_task<decltype(job())()>>(std::move(job));
    auto result = task->get_future();
    Post([task] { (*task)(); });
    return result;
  }

 private:
  void Loop();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::condition_variable room_;  // a job was taken
  const size_t max_jobs_;
  std::deque<std::function<void()>> jobs_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace platform
