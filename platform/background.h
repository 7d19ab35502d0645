// Work done on a thread of its own, one job after the other in the order handed over: closing the
// files replaced (their last close frees their pages and blocks, which takes a while for a large
// file), reading the folder listing needed next.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

// The processors this process may run on (its affinity mask), at least 1.
size_t UsableCores();

class Background {
 public:
  // The thread takes no signal: they stay with the program's own thread. With max_jobs, Post waits
  // while that many jobs are waiting (0: never).
  explicit Background(size_t max_jobs = 0);
  ~Background();  // does every job handed over, then ends the thread
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  void Post(std::function<void()> job);
  // Posts job and gives the future of what it returns.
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
  std::thread thread_;
};

}  // namespace platform
