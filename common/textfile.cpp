// Text-mode reading and writing.
#include "common/textfile.h"

#include <algorithm>
#include <cstdarg>

#include "common/format.h"
#include "platform/in_file.h"
#include "platform/out_file.h"

// Turns stored DOS text into lines, and text back into its stored form. Fill() brings file bytes
// into raw_, Next() copies ordinary runs from there and leaves line ends and Ctrl-Z to Get(), and
// both advance pos_. A reader built from a string has no file, so its buffer is all there is.
// Put() expands line feeds on the way to the output file.
TextLineReader::TextLineReader(std::string content, size_t limit)
    : raw_(std::move(content)), limit_(limit ? limit : 1) {}

TextLineReader::TextLineReader(std::unique_ptr<dosfs::InFile> file, size_t limit)
    : file_(std::move(file)), limit_(limit ? limit : 1) {}

std::unique_ptr<TextLineReader> TextLineReader::Open(std::string_view dos_path, size_t limit) {
  auto f = dosfs::InFile::Open(dos_path, dosfs::Sharing::Compatibility);
  if (!f) return nullptr;
  return std::make_unique<TextLineReader>(std::move(f), limit);
}

void TextLineReader::Rewind() {
  ended_ = false;
  pos_ = 0;
  // Text held in memory is still whole in raw_. A file's earlier bytes were dropped by Fill(), so
  // its buffer is emptied and reading starts over at offset 0.
  if (!file_) return;
  raw_.clear();
  file_offset_ = 0;
}

bool TextLineReader::Fill() {
  if (!file_) return false;
  constexpr size_t kBlock = 1 << 16;
  // Unread bytes move to the front, so a CR that ended one block is still at pos_ when its LF
  // arrives with the next.
  raw_.erase(0, pos_);
  pos_ = 0;
  const size_t have = raw_.size();
  raw_.resize(have + kBlock);
  const size_t got = file_->ReadAt(file_offset_, raw_.data() + have, kBlock);
  raw_.resize(have + got);
  file_offset_ += got;
  return got > 0;
}

int TextLineReader::Get() {
  if (ended_ || (pos_ >= raw_.size() && !Fill())) return -1;
  const char c = raw_[pos_];
  if (c == 0x1A) {
    ended_ = true;
    return -1;
  }
  if (c == '\r' && (pos_ + 1 < raw_.size() || Fill()) && raw_[pos_ + 1] == '\n') {
    pos_ += 2;
    return '\n';
  }
  ++pos_;
  return static_cast<unsigned char>(c);
}

bool TextLineReader::Next(std::string* line) {
  line->clear();
  while (line->size() < limit_) {
    if (ended_ || (pos_ >= raw_.size() && !Fill())) break;
    // Ordinary characters are taken a run at a time, up to the first one the translation acts on.
    const size_t end = std::min(raw_.size(), pos_ + (limit_ - line->size()));
    size_t stop = pos_;
    while (stop < end && raw_[stop] != '\n' && raw_[stop] != '\r' && raw_[stop] != 0x1A) ++stop;
    line->append(raw_, pos_, stop - pos_);
    pos_ = stop;
    // Either the limit or the buffer's end was reached, and the loop condition tells which. With a
    // limit of 79, 100 characters and a CR LF come as 79 characters, then 21 and the line feed.
    if (stop == end) continue;
    const int c = Get();
    if (c < 0) break;
    line->push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !line->empty();
}

std::unique_ptr<TextFile> TextFile::Create(std::string_view dos_path, int* err) {
  auto out = dosfs::OutFile::Create(dos_path, err);
  if (!out) return nullptr;
  return std::unique_ptr<TextFile>(new TextFile(std::move(out)));
}

std::unique_ptr<TextFile> TextFile::Append(std::string_view dos_path, int* err) {
  auto out = dosfs::OutFile::Append(dos_path, err);
  if (!out) return nullptr;
  return std::unique_ptr<TextFile>(new TextFile(std::move(out)));
}

void TextFile::Put(std::string_view text) {
  for (;;) {
    size_t nl = text.find('\n');
    if (nl == std::string_view::npos) break;
    out_->Write(text.data(), nl);
    out_->Write("\r\n", 2);
    text.remove_prefix(nl + 1);
  }
  out_->Write(text.data(), text.size());
}

void TextFile::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = VFormat(format, args);
  va_end(args);
  Put(s);
}
