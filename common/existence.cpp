// File existence through the attribute test, and the system-error log lines.
#include "common/existence.h"

#include <cerrno>
#include <string>

#include "common/format.h"
#include "platform/folder_cache.h"

// Turns an errno value into a yes or no and, for a failure, a line in the run's log. FileExist and
// ListedFileExist differ only in the attribute test that supplies the value; ExistenceResult
// judges it and leaves the wording to SystemError.
bool ExistenceResult(RunLog& log, std::string_view name, int error) {
  if (error == 0) return true;
  if (name.find(".EXT") == std::string_view::npos) SystemError(log, error, name);
  return false;
}

uint8_t FileExist(RunLog& log, std::string_view name) {
  return ExistenceResult(log, name, dosfs::Attributes(name)) ? 1 : 0;
}

bool ListedFileExist(RunLog& log, std::string_view name) {
  return ExistenceResult(log, name, dosfs::ListedAttributes(name));
}

void SystemError(RunLog& log, int error, std::string_view file) {
  // printf's %s reads up to a null byte, which a string_view need not have, so the name is copied
  // first.
  const std::string f(file);
  const char* who = log.style().program_words;
  std::string line;
  switch (error) {
    case ENOENT:
      line = Format("ERR: %s could not locate %s!", who, f.c_str());
      break;
    case EACCES:
      line = Format("ERR: Permission to access %s denied!", f.c_str());
      break;
    case ENOMEM:
      line = Format("ERR: %s requires more memory free to run!", f.c_str());
      break;
    case E2BIG:
      line = Format("ERR: %s system error (ARGLIST). Please notify Orlath!", who);
      break;
    case ENOEXEC:
      line = Format("ERR: %s system error (NOEXEC). Please notify Orlath!", who);
      break;
    default:
      // An errno without a wording here leaves no trace, so a false answer can come with no line
      // in the log.
      return;
  }
  if (log.style().system_errors_debug)
    log.Debug("%s", line.c_str());
  else
    log.LogText(line);
}
