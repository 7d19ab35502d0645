// The worker threads, each started by the first job handed to it and ended with its owner.
#include "platform/workers.h"

#include <unistd.h>

namespace platform {

Workers::~Workers() {
  // A commit closes the file it replaced on the closer, so the closer ends last.
  commits_.background.reset();
  sizes_.background.reset();
  ahead_.background.reset();
  closer_.background.reset();
}

Background& Workers::Started(Thread& thread) {
  std::call_once(thread.started, [&] { thread.background = std::make_unique<Background>(); });
  return *thread.background;
}

Background& Workers::Ahead() { return Started(ahead_); }
Background& Workers::Sizes() { return Started(sizes_); }
Background& Workers::Commits() { return Started(commits_); }

void Workers::CloseLater(int fd) {
  Started(closer_).Post([fd] { close(fd); });
}

}  // namespace platform
