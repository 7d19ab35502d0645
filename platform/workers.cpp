// The worker threads, each started by the first job handed to it and ended with its owner.
#include "platform/workers.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace platform {

Workers::~Workers() {
  pool_.reset();
  // A commit closes the file it replaced on a closer, so the closers end last.
  for (Thread& commits : commits_) commits.background.reset();
  sizes_.background.reset();
  ahead_.background.reset();
  for (Thread& closer : closers_) closer.background.reset();
}

Background& Workers::Started(Thread& thread) {
  std::call_once(thread.started, [&] { thread.background = std::make_unique<Background>(); });
  return *thread.background;
}

Background& Workers::Ahead() { return Started(ahead_); }
Background& Workers::Sizes() { return Started(sizes_); }
Background& Workers::Commits(size_t key) { return Started(commits_[key % kCommitThreads]); }

void Workers::CloseLater(int fd) {
  Started(closers_[next_closer_.fetch_add(1, std::memory_order_relaxed) % kCloseThreads]).Post([fd] { close(fd); });
}

JobPool& Workers::Pool() {
  std::call_once(pool_started_, [&] { pool_ = std::make_unique<JobPool>(std::min(ThreadCount(), kMostPoolThreads)); });
  return *pool_;
}

unsigned ThreadCount() {
  if (const char* forced = std::getenv("VANTRIX_THREADS")) {
    char* end = nullptr;
    long n = std::strtol(forced, &end, 10);
    if (end != forced && *end == '\0' && n >= 1) return static_cast<unsigned>(n < 256 ? n : 256);
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

}  // namespace platform
