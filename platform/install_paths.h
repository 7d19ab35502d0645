// Where the installed documentation is, found from the running program's own place.
#pragma once
#include <string>

namespace platform {

// The documentation folder that `from_bin` names relative to the running program's folder, when it
// exists; else the empty text (a program run from its build folder).
std::string InstalledDocFolder(const std::string& from_bin);

}  // namespace platform
