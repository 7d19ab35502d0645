// The log as a program of the system keeps it: VANTRIX.LOG appended to, lines through Log while log
// entries are on, debug lines while OkDebug is set, each cut to the program's line limit, and lines
// held back while the program asks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/log_writer.h"

constexpr const char* kLogName = "VANTRIX.LOG";

// How a program writes its log.
struct LogStyle {
  size_t line_limit;          // the longest line: 511 characters in the lister, 160 in the editor
  const char* program_words;  // the program as the system's errors name it ("Vantrix")
  bool system_errors_debug;   // the system's errors are debug lines, not log lines
};

class RunLog {
 public:
  explicit RunLog(const LogStyle& style) : style_(style) {}
  const LogStyle& style() const { return style_; }
  size_t line_limit() const { return style_.line_limit; }

  // Opens the log for appending (created when missing); false when it cannot be opened. A log that
  // is open is closed first.
  bool Open(std::string_view dos_path = kLogName);
  // Closes the log (the lines held are written first). While it is closed nothing is logged.
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  // Log entries on or off: they follow the settings' OkLogEntry, so set them whenever it changes.
  void SetEntries(bool on) { entries_ = on; }
  bool Entries() const { return entries_; }
  // Debug lines on or off.
  void SetOkDebug(bool on) { ok_debug_ = on; }
  bool OkDebug() const { return ok_debug_; }

  // A line, formatted, while log entries are on.
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void LogText(std::string_view text);
  // "DEBUG: " and the formatted text, while OkDebug is set, even when log entries are off.
  void Debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A line written whether or not log entries are on.
  void LogAlways(std::string_view text);
  // A text written at once as it stands ("\n" as a line end), whether or not log entries are on.
  void Put(std::string_view text);

  // Lines logged from now on are kept in `lines` instead of written (a worker thread's part of the
  // log, written later through Replay); null ends it.
  void KeepLinesIn(std::vector<std::string>* lines) { kept_ = lines; }
  // A line another log kept, written as this one writes a line.
  void Replay(std::string_view line) { Write(line); }

  // Lines logged from now on are held back, in order, until Release. Each Hold marks where its
  // lines begin; holding goes on until each Hold has had its Release.
  void Hold();
  bool Holding() const { return !marks_.empty(); }
  // Ends the oldest Hold: `first`, when not empty, is logged, then the lines held from that Hold up
  // to the next one (all of them when it is the last).
  void Release(std::string_view first = {});

  // Whether a fatal signal ends the block with its "(error)" closing line (see LogWriter).
  void CloseOnSignal(bool closing_line);
  // No write to the log has failed (true while it is closed).
  bool ok();

 private:
  void Write(std::string_view text);
  // A line to the lines kept, or the log's file: held back, or written at once.
  void WriteLine(std::string_view text, bool held);

  const LogStyle style_;
  std::unique_ptr<LogWriter> file_;
  bool entries_ = true;
  bool ok_debug_ = false;
  std::deque<uint64_t> marks_;  // where each Hold's lines begin (LogWriter::HeldMark)
  std::vector<std::string>* kept_ = nullptr;
};
