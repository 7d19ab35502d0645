// Work done on a thread of its own, one job after the other in the order handed over: closing the
// files replaced (their last close frees their pages and blocks, which takes a while for a large
// file), reading the folder listing needed next.
#pragma once
#include <cstddef>

#include "platform/job_pool.h"

namespace platform {

// A pool of one thread, so its jobs are done in the order they were posted.
class Background : public JobPool {
 public:
  explicit Background(size_t max_jobs = 0) : JobPool(1, max_jobs) {}
};

}  // namespace platform
