// The command interpreter named by COMSPEC, and DOS program names found on this system.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A DOS program name such as VTXCFG.EXE: NAME.EXE or NAME in any case in the current folder, else beside
// the running program. Never searched on PATH.
std::optional<std::string> FindDosProgram(std::string_view dos_name);

// The command interpreter COMSPEC names; nothing when it is not set (an empty value is set).
std::optional<std::string> Comspec();

// Quotes a text for a POSIX shell.
std::string ShellQuote(std::string_view text);

// A standard stream (0, 1 or 2) that is a caller's line in a door run: child programs get the
// descriptor `local` in its place (the local terminal), or /dev/null when `local` is -1, so they
// never read the caller's bytes as keys nor write to the caller.
void ReplaceChildStream(int stream, int local);

// Runs a command line through COMSPEC and waits for it. A POSIX shell gets "-c", a DOS-style
// interpreter ("COMMAND.COM", "CMD.EXE") "/C". When the first word of the command names a DOS program
// that FindDosProgram finds, it is replaced by that path, quoted. Returns 0 when the interpreter ran
// (whatever its exit status), else the errno value of the failed start.
int RunThroughComspec(const std::string& comspec, const std::string& command_line);

}  // namespace platform
