// File existence and the system's error lines, the editor's way: its lines are debug lines.
#include "editor/existence.h"

#include <cerrno>
#include <string>

#include "platform/folder_cache.h"

// Maps the attribute lookup's error code to 1 or 0 and hands a failure to SystemError, which picks
// the debug line for it.
uint8_t FileExist(Editor& ed, std::string_view FileName) {
  int error = dosfs::Attributes(FileName);
  if (error == 0) return 1;
  // The match is case-sensitive and may fall anywhere in the name: FILE.EXT stays silent, while
  // file.ext goes on to SystemError.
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
    // Other codes write nothing, though FileExist still returns 0 for them.
    default:
      break;
  }
}
