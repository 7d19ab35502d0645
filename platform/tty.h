// Whether standard output is a terminal (decides if screen-control sequences are sent).
#pragma once

namespace platform {

bool StdoutIsTerminal();

}  // namespace platform
