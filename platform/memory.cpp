#include "platform/memory.h"

#include <malloc.h>

namespace platform {

void ReuseFreedBlocks() {
  // Blocks up to 32 MiB come from the heap, and the heap is trimmed only past 64 MiB of free space.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace platform
