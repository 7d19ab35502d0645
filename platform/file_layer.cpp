// The file layer in use: the last made of those that live.
#include "platform/file_layer.h"

#include <cstdio>
#include <cstdlib>

namespace dosfs {
namespace {
FileLayer* g_current = nullptr;
}  // namespace

FileLayer::FileLayer(platform::Workers& workers)
    : workers_(workers), previous_(g_current), listings_(workers), made_ahead_(workers, swept_) {
  g_current = this;
}

FileLayer::~FileLayer() { g_current = previous_; }

FileLayer& FileLayer::Current() {
  if (!g_current) {
    std::fputs("dosfs: no file layer was made: the program's main makes one\n", stderr);
    std::abort();
  }
  return *g_current;
}

}  // namespace dosfs
