// Inclusion files: a run of the small BBS with the input as VANTRIX.INC lists exactly the
// directories that a piece of it names (pieces of at most 79 characters, upper-cased, without CR
// and LF), in the table's order.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init("inclusion");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view inc(reinterpret_cast<const char*>(data), size);
  fuzz::InWorkFolder here;
  fuzz::Clear();
  fuzz::WriteSmallBbs();
  fuzz::Put("VANTRIX.INC", inc);
  int status = fuzz::RunLister({});
  if (status != 0) fuzz::Fail("run failed", std::to_string(status));

  std::set<std::string> named;
  for (const std::string& piece : fuzz::RefTextLines(inc)) {
    std::string name;
    for (char c : fuzz::RefCString(piece))
      if (c != '\r' && c != '\n') name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    named.insert(name);
  }
  std::vector<std::string> want, got;
  for (const char* dir : {"UPLOADS", "PICS", "CDROM"})
    if (named.count(dir)) want.push_back(std::string("\xF9\xF9\xF9Processing: ") + dir);
  for (const std::string& line : fuzz::LinesOf(fuzz::Get("VANTRIX.LOG")))
    if (line.rfind("\xF9\xF9\xF9Processing: ", 0) == 0) got.push_back(line);
  if (got != want) fuzz::Fail("wrong directories listed");
  return 0;
}
