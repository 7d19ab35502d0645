// The GIF header's signature, logical screen size and colour table size.
#include "lister/gif.h"

#include "common/format.h"
#include "platform/in_file.h"

namespace {
// Two bytes, low first; bytes past the end read as FFh.
uint16_t GIFsizes(const dosfs::InFile& f, uint64_t offset) {
  uint8_t b[2] = {0xFF, 0xFF};
  f.ReadAt(offset, b, 2);
  return static_cast<uint16_t>(b[1] * 256 + b[0]);
}
}  // namespace

std::string GetGIFres(RunLog& log, std::string_view file_name) {
  auto f = dosfs::InFile::Open(file_name, dosfs::Sharing::Compatibility);
  return GetGIFres(log, file_name, f.get());
}

std::string GetGIFres(RunLog& log, std::string_view file_name, const dosfs::InFile* f) {
  std::string name(file_name);
  if (!f) {
    log.Log("ERR: Could not open %s to get GIF resolution", name.c_str());
    return "!!!";
  }
  char sig[6] = {};
  size_t got = f->ReadAt(0, sig, 6);
  std::string_view s(sig, got);
  if (s != "GIF87a" && s != "GIF89a") {
    log.Log("ERR: %s is not a GIF file!", name.c_str());
    return "!!!";
  }
  unsigned width = GIFsizes(*f, 6);
  unsigned height = GIFsizes(*f, 8);
  uint8_t packed = 0xFF;
  f->ReadAt(10, &packed, 1);
  int colors = 1 << ((packed & 7) + 1);
  return FormatCut(80, "(%ux%u -- %d colors)", width, height, colors);
}
