// VANTRIX.LOG as both programs write it: appended to line by line, each line one write, so that a
// run that is killed keeps every line it logged; a fatal signal writes the lines held back and the
// "(error)" closing line.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "common/textfile.h"
#include "platform/signals.h"

// The log's time stamps: full English month name, day, four-digit year, 24-hour time.
constexpr const char* kLogTimeFormat = "%B %d, %Y at %H:%M.%S";
std::string LogTime(int64_t seconds);
// The line that ends a run's block: "[Log file closed (finished): <time>]", or "(error)".
std::string ClosingLine(bool error, int64_t seconds);

class LogWriter {
 public:
  // Opens the log for appending (created when missing); null when it cannot be opened.
  static std::unique_ptr<LogWriter> Open(std::string_view dos_path);
  ~LogWriter();  // writes any lines still held
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // A text, "\n" as CR LF, written at once.
  void Put(std::string_view text);
  // A log line: the text cut to `limit` characters, then a line end.
  void Line(std::string_view text, size_t limit);
  // A log line kept back, in order, until WriteHeld (or a fatal signal).
  void HoldLine(std::string_view text, size_t limit);
  void WriteHeld();
  // Where the lines held so far end, counted over the whole life of the log; WriteHeldTo writes the
  // lines held before such a mark and keeps those after it.
  uint64_t HeldMark();
  void WriteHeldTo(uint64_t mark);
  // Whether a fatal signal ends the block with "[Log file closed (error): ...]" after the lines
  // held: while log entries are enabled and the program has not written its own closing line.
  void CloseOnSignal(bool closing_line) { closing_line_ = closing_line; }
  // No write has failed.
  bool ok();

 private:
  explicit LogWriter(std::unique_ptr<TextFile> file);
  void Closing(int signal);  // on the signal thread

  std::mutex mutex_;
  std::unique_ptr<TextFile> file_;
  std::string held_;
  uint64_t held_written_ = 0;  // bytes of held lines written so far
  bool ended_ = false;  // by a fatal signal: nothing more is written
  std::atomic<bool> closing_line_{true};
  platform::FatalSignalHook hook_;
};
