// GIF header: GetGIFres on a file written from the input gives the note of its first 11 bytes
// (bytes past the end reading as FFh) for the two signatures, "!!!" for anything else.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/harness.h"
#include "common/run_log.h"
#include "lister/gif.h"
#include "lister/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init("gif");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view file(reinterpret_cast<const char*>(data), size);
  fuzz::InWorkFolder here;
  fuzz::Clear();
  fuzz::Put("FILES/PIC.GIF", file);

  std::string want = "!!!";
  std::string_view signature = file.substr(0, 6);
  if (signature == "GIF87a" || signature == "GIF89a") {
    auto byte = [&](size_t i) -> unsigned { return i < size ? data[i] : 0xFFu; };
    char note[80];
    std::snprintf(note, sizeof note, "(%ux%u -- %u colors)", byte(6) + 256 * byte(7), byte(8) + 256 * byte(9),
                  2u << (byte(10) & 7));
    want = note;
  }
  RunLog log(kListerLog);
  const std::string got = GetGIFres(log, "FILES\\PIC.GIF");
  if (got != want) fuzz::Fail("GIF note", got + " instead of " + want);
  return 0;
}
