// Terminal test on POSIX: isatty on standard output.
#include "platform/tty.h"

#include <unistd.h>

namespace platform {

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace platform
