// The run log: entries, debug lines and held lines on top of the line-by-line log writer.
#include "common/run_log.h"

#include <cstdarg>

#include "common/format.h"

// Filters log lines by the entries and debug switches, then passes them through WriteLine to the
// vector set by KeepLinesIn or, without one, to the open LogWriter. Hold and Release keep a queue
// of marks, and lines for the file are held back while that queue is not empty.
bool RunLog::Open(std::string_view dos_path) {
  file_.reset();
  file_ = LogWriter::Open(dos_path);
  return file_ != nullptr;
}

void RunLog::Close() { file_.reset(); }

void RunLog::Write(std::string_view text) { WriteLine(text, !marks_.empty()); }

void RunLog::WriteLine(std::string_view text, bool held) {
  // Kept lines go in without the line limit, which is applied when Replay sends them to a file.
  if (kept_) {
    kept_->emplace_back(text);
    return;
  }
  if (!file_) return;
  if (held)
    file_->HoldLine(text, style_.line_limit);
  else
    file_->Line(text, style_.line_limit);
}

void RunLog::LogText(std::string_view text) {
  if (entries_) Write(text);
}

void RunLog::LogAlways(std::string_view text) { Write(text); }

void RunLog::Log(const char* format, ...) {
  if (!entries_ || (!file_ && !kept_)) return;
  va_list args;
  va_start(args, format);
  std::string s = VFormat(format, args);
  va_end(args);
  Write(s);
}

void RunLog::Debug(const char* format, ...) {
  if (!ok_debug_) return;
  va_list args;
  va_start(args, format);
  std::string s = VFormat(format, args);
  va_end(args);
  Write("DEBUG: " + s);
}

void RunLog::Put(std::string_view text) {
  if (file_) file_->Put(text);
}

// A mark is queued even with no file open, so that each Release still removes its own Hold.
void RunLog::Hold() { marks_.push_back(file_ ? file_->HeldMark() : 0); }

void RunLog::Release(std::string_view first) {
  if (!marks_.empty()) marks_.pop_front();
  if (!first.empty() && entries_) WriteLine(first, false);  // before any line held
  if (!file_) return;
  // The front mark is now the next Hold's start, and lines from there on must stay held.
  if (marks_.empty())
    file_->WriteHeld();
  else
    file_->WriteHeldTo(marks_.front());
}

void RunLog::CloseOnSignal(bool closing_line) {
  if (file_) file_->CloseOnSignal(closing_line);
}

bool RunLog::ok() { return !file_ || file_->ok(); }
