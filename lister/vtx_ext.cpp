// Extended descriptions: the .EXT index and the lines written under a listed file.
#include "common/strings.h"
#include "lister/ext_index.h"
#include "lister/run.h"

void ExtIndex::Extend(uint64_t length) {
  scanned_to_ = length;
  // Index records are read in blocks; texts are skipped without reading them.
  constexpr size_t kBlock = 1 << 16;
  std::string block;
  uint64_t block_start = 0;
  while (!ended_ && next_ < length) {
    if (next_ < block_start || next_ + kExtDescSize > block_start + block.size()) {
      block.resize(kBlock);
      block_start = next_;
      block.resize(file_->ReadAt(block_start, block.data(), kBlock));
      if (block.size() < kExtDescSize) break;  // a cut-short index record ends the search
    }
    ext_desc_type rec =
        DecodeExtDesc(reinterpret_cast<const uint8_t*>(block.data()) + (next_ - block_start));
    first_.try_emplace(rec.name, Entry{next_ + kExtDescSize, rec.len});
    if (rec.len < 0) {
      ended_ = true;
      break;
    }
    next_ += kExtDescSize + static_cast<uint64_t>(rec.len);
  }
}

bool ExtIndex::Find(const std::string& name, Entry* entry) {
  auto it = first_.find(name);
  if (it == first_.end() && !ended_) {
    auto now = std::chrono::steady_clock::now();
    if (scanned_to_ == 0 || now - checked_ >= kRecheck) {
      checked_ = now;
      uint64_t length = file_->Length();
      if (length != scanned_to_) {
        Extend(length);
        it = first_.find(name);
      }
    }
  }
  if (it == first_.end()) return false;
  *entry = it->second;
  return true;
}

std::string_view ExtIndex::ReadText(uint64_t offset, size_t n) {
  constexpr size_t kBlock = 1 << 16;
  if (offset < block_start_ || offset + n > block_start_ + block_valid_) {
    block_start_ = offset;
    if (block_.size() < n || block_.size() < kBlock) block_.resize(n > kBlock ? n : kBlock);
    block_valid_ = file_->ReadAt(offset, block_.data(), block_.size());
  }
  std::string_view text(block_.data(), block_valid_);
  text.remove_prefix(offset - block_start_);
  return text.substr(0, n);
}

namespace {
constexpr size_t kExtLineLimit = 80;
constexpr const char* kExtIndent = "                     ";  // 21 blanks

void WriteExtendedLine(Run& run, std::string_view collected) {
  collected = CString(collected);
  std::string cleaned;
  if (run.INI.HighASCII || collected.find(kColorByte) != std::string_view::npos) {
    cleaned = StripColor(collected);
    if (run.INI.HighASCII) cleaned = StripHighASCII(cleaned);
    collected = cleaned;
  }
  // `collected` holds no CR or LF: they end or leave a line before it gets here.
  run.Report->PutPlain(kExtIndent);
  run.Report->PutPlain(run.Color[9]);
  run.Report->PutPlain(collected);
  run.Report->EndLine();
  if (run.OutFileBBS) {
    run.OutFileBBS->PutPlain(kExtIndent);
    run.OutFileBBS->PutPlain(collected);
    run.OutFileBBS->EndLine();
  }
}
}  // namespace

void AddExtended(Run& run, const std::string& fn, ExtIndex* ext) {
  if (!ext) return;
  ExtIndex::Entry entry;
  if (!ext->Find(fn, &entry) || entry.len < 1) return;
  std::string_view text = ext->ReadText(entry.text_offset, static_cast<size_t>(entry.len - 1));
  // Lines end at CR; LF is dropped wherever it stands; a line over 80 characters goes on as a
  // further line; text after the last CR is not written.
  std::string line;
  while (!text.empty()) {
    size_t cr = text.find('\r');
    std::string_view piece = text.substr(0, cr);
    text.remove_prefix(cr == std::string_view::npos ? text.size() : cr + 1);
    line.clear();
    for (size_t lf; (lf = piece.find('\n')) != std::string_view::npos; piece.remove_prefix(lf + 1))
      line.append(piece.substr(0, lf));
    line.append(piece);
    std::string_view rest(line);
    while (rest.size() > kExtLineLimit) {
      WriteExtendedLine(run, rest.substr(0, kExtLineLimit));
      rest.remove_prefix(kExtLineLimit);
    }
    if (cr != std::string_view::npos) WriteExtendedLine(run, rest);
  }
}
