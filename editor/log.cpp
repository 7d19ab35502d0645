// The editor's log lines and debug lines.
#include <cstdarg>
#include <string>

#include "common/format.h"
#include "editor/editor.h"

void Editor::LogText(std::string_view text) {
  if (INI.OkLogEntry && LogFile) LogFile->Line(text, kLogLineLimit);
}

void Editor::Log(const char* format, ...) {
  if (!INI.OkLogEntry || !LogFile) return;
  va_list args;
  va_start(args, format);
  std::string s = VFormat(format, args);
  va_end(args);
  LogText(s);
}

void Editor::Debug(const char* format, ...) {
  if (!OkDebug) return;
  va_list args;
  va_start(args, format);
  std::string s = VFormat(format, args);
  va_end(args);
  if (s.size() > kLogLineLimit) s.resize(kLogLineLimit);
  // OkLogEntry is forced on for this one LogText call and then put back, so a debug line reaches
  // the log even when the operator has log entries off, and the setting itself stays as chosen.
  bool was = INI.OkLogEntry;
  INI.OkLogEntry = true;
  LogText("DEBUG: " + s);
  INI.OkLogEntry = was;
}
