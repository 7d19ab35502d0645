// The command interpreter named by COMSPEC, and DOS program names found on this system.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A DOS program name such as VTXCFG.EXE: NAME.EXE or NAME in any case in the current folder, else beside
// the running program. Never searched on PATH.
std::optional<std::string> FindDosProgram(std::string_view dos_name);

// Quotes a text for a POSIX shell.
std::string ShellQuote(std::string_view text);

// When standard input is the caller's line (a door run on fd:0), child programs get /dev/null as
// their standard input instead, so they never read the caller's bytes as keys.
void SetChildStdinDetached(bool detached);

// Runs a command line through COMSPEC and waits for it. A POSIX shell gets "-c", a DOS-style
// interpreter ("COMMAND.COM", "CMD.EXE") "/C". When the first word of the command names a DOS program
// that FindDosProgram finds, it is replaced by that path, quoted. Returns 0 when the interpreter ran
// (whatever its exit status), else the errno value of the failed start.
int RunThroughComspec(const std::string& comspec, const std::string& command_line);

}  // namespace platform
