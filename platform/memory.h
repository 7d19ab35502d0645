// The allocator's handling of large blocks.
#pragma once

namespace platform {

// Keeps freed large blocks for reuse instead of giving them back to the system at once: the pass
// allocates and frees the same few buffers for every directory, and fresh pages cost a fault each.
void ReuseFreedBlocks();

}  // namespace platform
