// DOS text files: line reads as a text-mode stream gives them, and text written with CR LF line ends.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/dosfs.h"

// Reads lines the way a text-mode fgets with a buffer of limit + 1 bytes does: CR LF reads as one line
// end, a Ctrl-Z ends the text, and a read takes at most `limit` characters, the line end included, so
// a longer line comes in several pieces. A piece keeps its line end ("\n") when it has one.
class TextLineReader {
 public:
  explicit TextLineReader(std::string content, size_t limit = 79);
  bool Next(std::string* line);
  void Rewind() { pos_ = 0; }

 private:
  std::string text_;  // after the CR LF translation
  size_t limit_;
  size_t pos_ = 0;
};

// Reads a whole text file; false when it cannot be opened.
bool ReadTextFile(std::string_view dos_path, std::string* content);

// A text file being written: "\n" goes out as CR LF. Create() replaces the file only at Commit().
class TextFile {
 public:
  static std::unique_ptr<TextFile> Create(std::string_view dos_path, int* err = nullptr);
  static std::unique_ptr<TextFile> Append(std::string_view dos_path, int* err = nullptr);

  void Put(std::string_view text);
  // Text known to hold no line feed, and a line end.
  void PutPlain(std::string_view text) { out_->Write(text.data(), text.size()); }
  void EndLine() { out_->Write("\r\n", 2); }
  // A log line: the text cut to `limit` characters, then a line end.
  void PutLine(std::string_view text, size_t limit) {
    Put(text.substr(0, limit));
    EndLine();
  }
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool Flush() { return out_->Flush(); }
  bool ok() const { return out_->ok(); }
  bool Commit() { return out_->Commit(); }
  void Discard() { out_->Discard(); }

 private:
  explicit TextFile(std::unique_ptr<dosfs::OutFile> out) : out_(std::move(out)) {}
  std::unique_ptr<dosfs::OutFile> out_;
  std::string scratch_;
};
