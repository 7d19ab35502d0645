// The threads that work beside the program's own, owned by main; each starts with its first job.
#pragma once
#include <memory>
#include <mutex>

#include "platform/background.h"

namespace platform {

class Workers {
 public:
  Workers() = default;
  ~Workers();  // every job handed over is done, then the threads end
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  Background& Ahead();    // reads listings and makes files ahead of the pass
  Background& Sizes();    // finds the sizes of files ahead of the pass
  Background& Commits();  // commits the files the program is done with
  // Closes fd on a thread of its own: the last close of a large file replaced frees its pages and
  // blocks, which takes a while. Called on any thread.
  void CloseLater(int fd);

 private:
  struct Thread {
    std::once_flag started;
    std::unique_ptr<Background> background;
  };
  static Background& Started(Thread& thread);
  Thread closer_, ahead_, sizes_, commits_;
};

}  // namespace platform
