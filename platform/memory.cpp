#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <new>
#include <utility>

namespace platform {

void ReuseFreedBlocks() {
  // Blocks up to 32 MiB come from the heap, and the heap is trimmed only past 64 MiB of free space.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  // The worker threads share two heaps: the text a worker makes is freed by the program's own
  // thread, and is then there for the next worker to take instead of kept in a heap of its own.
  mallopt(M_ARENA_MAX, 2);
}

SystemBlock::SystemBlock(size_t bytes) : size_(bytes) {
  if (bytes == 0) return;
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  madvise(p, bytes, MADV_HUGEPAGE);  // a table looked up at random: fewer page-table walks
  data_ = p;
}

SystemBlock::~SystemBlock() {
  if (data_) munmap(data_, size_);
}

SystemBlock::SystemBlock(SystemBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SystemBlock& SystemBlock::operator=(SystemBlock&& other) noexcept {
  if (this != &other) {
    if (data_) munmap(data_, size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

}  // namespace platform
