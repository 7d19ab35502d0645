// The command interpreter and the settings editor it starts.
#include "lister/child_programs.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/existence.h"
#include "common/format.h"
#include "common/settings.h"
#include "common/shutdown.h"
#include "lister/log.h"
#include "platform/console.h"
#include "platform/out_file.h"
#include "platform/shell.h"

uint8_t SystemExecute(RunLog& log, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string command = VFormat(format, args);
  va_end(args);
  if (command.size() > 160) command.resize(160);
  log.Debug("%s", command.c_str());
  std::optional<std::string> comspec = platform::Comspec();
  int error = comspec ? platform::RunThroughComspec(*comspec, command) : ENOENT;
  if (error != 0) {
    SystemError(log, error, command);
    log.Close();
    errno = error;
    return 0;
  }
  return 1;
}

namespace {
// COMSPEC written as on DOS ("C:\COMMAND.COM") names no program on this system.
bool DosStyle(std::string_view comspec) {
  return comspec.find('\\') != std::string_view::npos ||
         (comspec.size() >= 2 && comspec[1] == ':' && std::isalpha(static_cast<unsigned char>(comspec[0])));
}
}  // namespace

void ExecuteCFG(RunLog& log, bool del) {
  log.Close();
  platform::Console& con = platform::TheConsole();
  con.ClrScr();
  if (del) dosfs::Remove(kIniName);
  con.Suspend();  // the editor draws on the terminal itself
  uint8_t started = SystemExecute(log, "%s", kEditorName);
  const int error = errno;
  con.Resume();
  if (!started) {
    // The log was closed for the editor; it is opened again to say why the editor did not run.
    std::string interpreter = platform::Comspec().value_or("");
    const char* hint = DosStyle(interpreter) ? " (a DOS path: COMSPEC names a program of this system, such as /bin/sh)" : "";
    log.Open(kLogName);
    log.Log("ERR: The command interpreter %s (COMSPEC) could not be started: %s%s", interpreter.c_str(),
            std::strerror(error), hint);
    throw DirectExit{2, Format("VANTRIX: the command interpreter %s (COMSPEC) could not start %s: %s%s",
                               interpreter.c_str(), kEditorName, std::strerror(error), hint)};
  }
  if (!OpenLog(log)) throw DirectExit{1, ""};
  con.ClrScr();
  con.HideCursor();
}
