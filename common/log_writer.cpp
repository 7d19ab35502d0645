// The log appended to line by line, with its lines held back on request and its closing line on a
// fatal signal.
#include "common/log_writer.h"

#include <algorithm>

#include "platform/clock.h"

// Appends to a log file under one mutex, with a queue of lines held back in memory. Put and Line
// write and flush at once while HoldLine only adds to held_, so a direct line can reach the file
// before one held earlier. Closing, called through the signal hook, sets ended_, after which no
// more text goes out.
std::string LogTime(int64_t seconds) { return platform::FormatLocal(kLogTimeFormat, seconds); }

std::string ClosingLine(bool error, int64_t seconds) {
  return std::string(error ? "[Log file closed (error): " : "[Log file closed (finished): ") + LogTime(seconds) + "]";
}

std::unique_ptr<LogWriter> LogWriter::Open(std::string_view dos_path) {
  auto file = TextFile::Append(dos_path);
  if (!file) return nullptr;
  return std::unique_ptr<LogWriter>(new LogWriter(std::move(file)));
}

// hook_ is the last member, so the file and the mutex exist before a signal can call Closing.
LogWriter::LogWriter(std::unique_ptr<TextFile> file)
    : file_(std::move(file)), hook_([this](int signal) { Closing(signal); }) {}

LogWriter::~LogWriter() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!ended_ && !held_.empty()) {
    file_->Put(held_);
    file_->Flush();
  }
  file_->Discard();  // appended in place: closes the file
}

void LogWriter::Put(std::string_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ended_) return;
  file_->Put(text);
  file_->Flush();
}

void LogWriter::Line(std::string_view text, size_t limit) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ended_) return;
  file_->PutLine(text, limit);
  file_->Flush();
}

void LogWriter::HoldLine(std::string_view text, size_t limit) {
  std::lock_guard<std::mutex> lock(mutex_);
  held_.append(text.substr(0, limit)).append("\n");
}

// The lock is taken twice, once in each call; a line held between the two stays held for the next
// release.
void LogWriter::WriteHeld() { WriteHeldTo(HeldMark()); }

uint64_t LogWriter::HeldMark() {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_written_ + held_.size();
}

void LogWriter::WriteHeldTo(uint64_t mark) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ended_ || held_.empty() || mark <= held_written_) return;
  // With 100 bytes written earlier and 60 held, a mark of 140 writes the first 40 and keeps 20.
  // held_written_ is then 140, so the same mark given again does nothing.
  const size_t n = static_cast<size_t>(std::min<uint64_t>(mark - held_written_, held_.size()));
  file_->Put(std::string_view(held_).substr(0, n));
  file_->Flush();
  held_.erase(0, n);
  held_written_ += n;
}

bool LogWriter::ok() {
  std::lock_guard<std::mutex> lock(mutex_);
  return file_->ok();
}

void LogWriter::Closing(int) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ended_) return;
  ended_ = true;
  std::string text = held_;
  held_.clear();
  if (closing_line_) text += ClosingLine(true, platform::Now()) + "\n";
  file_->Put(text);
  file_->Flush();
}
