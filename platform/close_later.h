// Descriptors closed on a thread of their own. The last close of a file that was replaced or removed
// frees its pages and blocks, which takes a while for a large file; the program need not wait for it.
#pragma once

namespace platform {

// Closes fd soon, on the closing thread; every descriptor handed over is closed before the program
// ends normally.
void CloseLater(int fd);

}  // namespace platform
