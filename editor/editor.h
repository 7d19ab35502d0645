// The settings editor's state, owned by main for the whole run, with its log and its one way out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/log_writer.h"
#include "common/settings.h"

constexpr const char* kEditorVersion = "VTXconfig v1.10";
constexpr const char* kEditorLogName = "VANTRIX.LOG";
constexpr const char* kEditorLogTime = "%B %d, %Y at %H:%M.%S";
constexpr size_t kLogLineLimit = 160;  // the longest text of a log line

// Thrown by bye() to end the editor with an exit status; main catches it.
struct EditorExit {
  int status;
};

struct Editor {
  IniRec INI;
  uint8_t OkDebug = 0;
  bool Finished = false;
  bool MustSave = false;  // no settings file at start-up: quitting without saving saves all the same
  std::unique_ptr<LogWriter> LogFile;
  // A line for standard error once the terminal is given back (why the editor ended, headless).
  std::string ExitNote;

  // Log and debug lines (log.cpp), and the end of the program (shutdown.cpp).
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void LogText(std::string_view text);
  void Debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
  [[noreturn]] void bye(int reason, const char* format, ...) __attribute__((format(printf, 3, 4)));
};
