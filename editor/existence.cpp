// File existence and the system's error lines, the editor's way: its lines are debug lines.
#include "editor/existence.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <string>

#include "common/format.h"
#include "platform/console.h"
#include "platform/folder_cache.h"
#include "platform/shell.h"

uint8_t FileExist(Editor& ed, std::string_view FileName) {
  int error = dosfs::Attributes(FileName);
  if (error == 0) return 1;
  if (FileName.find(".EXT") == std::string_view::npos) SystemError(ed, error, FileName);
  return 0;
}

void SystemError(Editor& ed, int Error, std::string_view File) {
  std::string f(File);
  switch (Error) {
    case ENOENT:
      ed.Debug("ERR: Vantrix Configuration could not locate %s!", f.c_str());
      break;
    case EACCES:
      ed.Debug("ERR: Permission to access %s denied!", f.c_str());
      break;
    case ENOMEM:
      ed.Debug("ERR: %s requires more memory free to run!", f.c_str());
      break;
    case E2BIG:
      ed.Debug("ERR: Vantrix Configuration system error (ARGLIST). Please notify Orlath!");
      break;
    case ENOEXEC:
      ed.Debug("ERR: Vantrix Configuration system error (NOEXEC). Please notify Orlath!");
      break;
    default:
      break;
  }
}

uint8_t SystemExecute(Editor& ed, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string command = VFormat(format, args);
  va_end(args);
  if (command.size() > 160) command.resize(160);
  ed.Debug("Commandline: %s", command.c_str());
  const char* comspec = std::getenv("COMSPEC");
  platform::Console& con = platform::TheConsole();
  con.Suspend();
  int error = comspec ? platform::RunThroughComspec(comspec, command) : ENOENT;
  con.Resume();
  if (error != 0) {
    SystemError(ed, error, command);
    ed.LogFile.reset();
    return 0;
  }
  return 1;
}
