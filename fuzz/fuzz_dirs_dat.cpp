// DIRS.DAT: the input read as a table of 141-byte records (a trailing partial record left out);
// every field of every record decodes from its own offset.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/wwiv.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view table(reinterpret_cast<const char*>(data), size);
  for (size_t k = 0; k < size / kDirectoryRecSize; ++k) {
    std::string_view rec = table.substr(k * kDirectoryRecSize, kDirectoryRecSize);
    const DirectoryRec d = DecodeDirectoryRec(reinterpret_cast<const uint8_t*>(rec.data()));
    const std::string at = "record " + std::to_string(k);
    if (d.name != fuzz::RefText(rec, 0, 41)) fuzz::Fail("name", at);
    if (d.filename != fuzz::RefText(rec, 41, 9)) fuzz::Fail("filename", at);
    if (d.path != fuzz::RefText(rec, 50, 81)) fuzz::Fail("path", at);
    if (d.dsl != fuzz::RefUnsigned(rec, 131, 1)) fuzz::Fail("dsl", at);
    if (d.age != fuzz::RefUnsigned(rec, 132, 1)) fuzz::Fail("age", at);
    if (d.dar != fuzz::RefUnsigned(rec, 133, 2)) fuzz::Fail("dar", at);
    if (d.maxfiles != fuzz::RefUnsigned(rec, 135, 2)) fuzz::Fail("maxfiles", at);
    if (d.mask != fuzz::RefUnsigned(rec, 137, 2)) fuzz::Fail("mask", at);
    if (d.type != fuzz::RefUnsigned(rec, 139, 2)) fuzz::Fail("type", at);
  }
  return 0;
}
