// The GIF header's signature, logical screen size and colour table size.
#include "lister/gif.h"

#include <algorithm>
#include <cstring>

#include "common/format.h"
#include "platform/in_file.h"

namespace {
// The header's fields up to the colour table's size, read at once; bytes past the end read as FFh.
constexpr size_t kHeaderBytes = 11;

uint16_t GIFsizes(const uint8_t* b) { return static_cast<uint16_t>(b[1] * 256 + b[0]); }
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
  uint8_t header[kHeaderBytes];
  std::memset(header, 0xFF, sizeof header);
  size_t got = f->ReadAt(0, header, sizeof header);
  std::string_view s(reinterpret_cast<const char*>(header), std::min<size_t>(got, 6));
  if (s != "GIF87a" && s != "GIF89a") {
    log.Log("ERR: %s is not a GIF file!", name.c_str());
    return "!!!";
  }
  unsigned width = GIFsizes(header + 6);
  unsigned height = GIFsizes(header + 8);
  int colors = 1 << ((header[10] & 7) + 1);
  return FormatCut(80, "(%ux%u -- %d colors)", width, height, colors);
}
