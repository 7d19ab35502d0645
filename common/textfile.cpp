// Text-mode reading and writing.
#include "common/textfile.h"

#include <cstdarg>

#include "common/format.h"

TextLineReader::TextLineReader(std::string content, size_t limit) : limit_(limit ? limit : 1) {
  text_.reserve(content.size());
  for (size_t i = 0; i < content.size(); ++i) {
    char c = content[i];
    if (c == 0x1A) break;
    if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') continue;
    text_ += c;
  }
}

bool TextLineReader::Next(std::string* line) {
  if (pos_ >= text_.size()) return false;
  size_t end = pos_;
  size_t max_end = pos_ + limit_ < text_.size() ? pos_ + limit_ : text_.size();
  while (end < max_end) {
    if (text_[end++] == '\n') break;
  }
  line->assign(text_, pos_, end - pos_);
  pos_ = end;
  return true;
}

bool ReadTextFile(std::string_view dos_path, std::string* content) {
  auto f = dosfs::InFile::Open(dos_path, dosfs::Sharing::Compatibility);
  if (!f) return false;
  *content = f->ReadAll();
  return true;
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
