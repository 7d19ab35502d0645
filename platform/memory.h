// The allocator's handling of large blocks, and blocks taken straight from the system.
#pragma once
#include <cstddef>

namespace platform {

// Keeps freed large blocks for reuse instead of giving them back to the system at once: the pass
// allocates and frees the same few buffers for every directory, and fresh pages cost a fault each.
void ReuseFreedBlocks();

// Zeroed memory taken from the system and given back whole when it goes away: for a large table
// that grows by doubling, whose old sizes the allocator would otherwise keep.
class SystemBlock {
 public:
  SystemBlock() = default;
  explicit SystemBlock(size_t bytes);  // throws std::bad_alloc when the system has no room
  ~SystemBlock();
  SystemBlock(SystemBlock&& other) noexcept;
  SystemBlock& operator=(SystemBlock&& other) noexcept;
  SystemBlock(const SystemBlock&) = delete;
  SystemBlock& operator=(const SystemBlock&) = delete;
  void* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  void* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace platform
