// The threads that work beside the program's own, owned by main; each starts with its first job.
#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

#include "platform/background.h"
#include "platform/job_pool.h"

namespace platform {

class Workers {
 public:
  Workers() = default;
  ~Workers();  // every job handed over is done, then the threads end
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  Background& Ahead();    // reads listings and makes files ahead of the pass
  Background& Sizes();    // finds the sizes of files ahead of the pass
  // Commits the files the program is done with, on up to kCommitThreads threads side by side: the
  // jobs of one key (a folder's) go to one thread, so they are done in the order handed over.
  Background& Commits(size_t key = 0);
  static constexpr unsigned kCommitThreads = 4;
  // Closes fd on a thread of its own, up to kCloseThreads side by side: the last close of a file
  // replaced frees its pages and blocks, which takes a while (and waits on the disk where freed
  // blocks are discarded at once). Called on any thread.
  void CloseLater(int fd);
  static constexpr unsigned kCloseThreads = 4;
  // The threads that work for the program's own thread side by side, as many as ThreadCount() up to
  // kMostPoolThreads (each keeps the memory of its largest jobs); started by the first call.
  JobPool& Pool();
  static constexpr unsigned kMostPoolThreads = 16;

 private:
  struct Thread {
    std::once_flag started;
    std::unique_ptr<Background> background;
  };
  static Background& Started(Thread& thread);
  Thread ahead_, sizes_;
  Thread closers_[kCloseThreads];
  std::atomic<unsigned> next_closer_{0};
  Thread commits_[kCommitThreads];
  std::once_flag pool_started_;
  std::unique_ptr<JobPool> pool_;
};

// The threads worth running side by side: VANTRIX_THREADS when it is set to a number from 1 up,
// else the cores this process may run on (so `taskset -c 0,1` gives 2).
unsigned ThreadCount();

}  // namespace platform
