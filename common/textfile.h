// DOS text files: line reads as a text-mode stream gives them, and text written with CR LF line ends.
#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/in_file.h"
#include "platform/out_file.h"

// Reads lines the way a text-mode fgets with a buffer of limit + 1 bytes does: CR LF reads as one line
// end, a Ctrl-Z ends the text, and a read takes at most `limit` characters, the line end included, so
// a longer line comes in several pieces. A piece keeps its line end ("\n") when it has one. A file is
// read a block at a time, only as far as its lines are asked for.
class TextLineReader {
 public:
  explicit TextLineReader(std::string content, size_t limit = 79);
  explicit TextLineReader(std::unique_ptr<dosfs::InFile> file, size_t limit = 79);
  // A text file by its DOS name; nothing when it cannot be opened.
  static std::unique_ptr<TextLineReader> Open(std::string_view dos_path, size_t limit = 79);
  bool Next(std::string* line);
  void Rewind();

 private:
  int Get();    // the next character after the text-mode translation, or -1 at the end
  bool Fill();  // more of the file, keeping what is not yet read; false at its end
  std::unique_ptr<dosfs::InFile> file_;
  std::string raw_;             // bytes as stored, from the last fill on
  size_t pos_ = 0;              // next byte of raw_
  uint64_t file_offset_ = 0;    // of the byte after raw_
  size_t limit_;
  bool ended_ = false;          // a Ctrl-Z was read
};

// A text file being written: "\n" goes out as CR LF. Create() replaces the file only at Commit().
class TextFile {
 public:
  static std::unique_ptr<TextFile> Create(std::string_view dos_path, int* err = nullptr);
  static std::unique_ptr<TextFile> Append(std::string_view dos_path, int* err = nullptr);
  // Text kept in memory (OutFile::InMemory): its size so far, and the whole of it taken out.
  static std::unique_ptr<TextFile> InMemory(size_t expected = 0) {
    return std::unique_ptr<TextFile>(new TextFile(dosfs::OutFile::InMemory(expected)));
  }
  uint64_t Size() const { return out_->Size(); }
  std::string TakeText() { return out_->TakeHeld(); }

  void Put(std::string_view text);
  // Text known to hold no line feed, and a line end.
  void PutPlain(std::string_view text) { out_->Write(text.data(), text.size()); }
  void EndLine() { out_->Write("\r\n", 2); }
  // A line made in place: Room(n) gives room for up to n bytes, Wrote(k) keeps k of them.
  char* Room(size_t n) { return out_->Room(n); }
  void Wrote(size_t k) { out_->Wrote(k); }
  // A log line: the text cut to `limit` characters, then a line end.
  void PutLine(std::string_view text, size_t limit) {
    Put(text.substr(0, limit));
    EndLine();
  }
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool Flush() { return out_->Flush(); }
  void WriteInBackground() { out_->WriteInBackground(); }
  bool ok() const { return out_->ok(); }
  bool Commit() { return out_->Commit(); }
  // Commit() on a background thread; the text file is not to be used after it.
  dosfs::PendingCommit CommitLater() { return dosfs::OutFile::CommitLater(std::move(out_)); }
  void Discard() { out_->Discard(); }

 private:
  explicit TextFile(std::unique_ptr<dosfs::OutFile> out) : out_(std::move(out)) {}
  std::unique_ptr<dosfs::OutFile> out_;
  std::string scratch_;
};

// One line made straight in a text file's buffer, piece by piece: `room` bounds the bytes of the
// pieces (blanks of padding included); End() adds the CR LF.
class LineMaker {
 public:
  LineMaker(TextFile& f, size_t room) : file_(f), start_(f.Room(room + kSlack)), p_(start_) {}
  void Put(std::string_view s) {
    if (s.empty()) return;  // an empty view may have no data to copy from
    std::memcpy(p_, s.data(), s.size());
    p_ += s.size();
  }
  // The text, then blanks up to `width` columns (at most kSlack of them), as "%-*s" does.
  void PutPadded(std::string_view s, size_t width) {
    Put(s);
    if (s.size() < width) {
      std::memset(p_, ' ', kSlack);  // a fixed size: no call, and the unused blanks are not kept
      p_ += width - s.size();
    }
  }
  void End() {
    p_[0] = '\r';
    p_[1] = '\n';
    file_.Wrote(static_cast<size_t>(p_ + 2 - start_));
  }

  static constexpr size_t kSlack = 64;

 private:
  TextFile& file_;
  char* const start_;
  char* p_;
};
