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
    uint64_t length = file_->Length();
    if (length != scanned_to_) {
      Extend(length);
      it = first_.find(name);
    }
  }
  if (it == first_.end()) return false;
  *entry = it->second;
  return true;
}

std::string ExtIndex::ReadText(uint64_t offset, size_t n) const {
  std::string text(n, '\0');
  text.resize(file_->ReadAt(offset, text.data(), n));
  return text;
}

namespace {
constexpr size_t kExtLineLimit = 80;

void WriteExtendedLine(Run& run, const std::string& collected) {
  std::string line = StripColor(CString(collected));
  if (run.INI.HighASCII) line = StripHighASCII(line);
  line = StripNewline(line);
  run.Report->Put("                     ");
  run.Report->Put(run.Color[9]);
  run.Report->Put(line);
  run.Report->Put("\n");
  if (run.OutFileBBS) {
    run.OutFileBBS->Put("                     ");
    run.OutFileBBS->Put(line);
    run.OutFileBBS->Put("\n");
  }
}
}  // namespace

void AddExtended(Run& run, const std::string& fn, ExtIndex* ext) {
  if (!ext) return;
  ExtIndex::Entry entry;
  if (!ext->Find(fn, &entry) || entry.len < 1) return;
  std::string text = ext->ReadText(entry.text_offset, static_cast<size_t>(entry.len - 1));
  std::string line;
  for (char c : text) {
    if (c == '\n') continue;
    if (c == '\r') {
      WriteExtendedLine(run, line);
      line.clear();
      continue;
    }
    if (line.size() == kExtLineLimit) {  // an overlong line goes on as a further line
      WriteExtendedLine(run, line);
      line.clear();
    }
    line += c;
  }
}
