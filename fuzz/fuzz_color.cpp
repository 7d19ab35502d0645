// Colour files: a run with /W and the input as the colour file takes the ten colour characters
// from its first line (10 characters at most, up to a line end; the normal colour digit where the
// line is short), logs them and uses them in the report.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init("color");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view colors(reinterpret_cast<const char*>(data), size);
  fuzz::InWorkFolder here;
  fuzz::Clear();
  fuzz::WriteSmallBbs();
  fuzz::Put("COLORS.TXT", colors);
  int status = fuzz::RunLister({"/WCOLORS.TXT"});
  if (status != 0) fuzz::Fail("run failed", std::to_string(status));

  std::vector<std::string> lines = fuzz::RefTextLines(colors, 10);
  std::string first = lines.empty() ? std::string() : fuzz::RefCString(lines[0]);
  first = first.substr(0, first.find_first_of("\r\n"));
  std::string color[10];
  for (size_t k = 0; k < 10; ++k)
    color[k] = std::string("\x03") + (k < first.size() ? first[k] : static_cast<char>('0' + k));

  const std::string log = fuzz::Get("VANTRIX.LOG");
  for (size_t k = 0; k < 10; ++k) {
    std::string want = "\r\n\xAF\xAF\xAF" "Color " + std::to_string(k) + " is this: " + color[k] + "X\r\n";
    if (log.find(want) == std::string::npos) fuzz::Fail("colour line missing", want);
  }
  const std::string totals = "\r\n\r\n" + color[9] + "Total Number of Files Listed" + color[2] + ": " + color[1];
  if (fuzz::Get("VANTRIX.LST").find(totals) == std::string::npos) fuzz::Fail("colours not used in the report");
  return 0;
}
