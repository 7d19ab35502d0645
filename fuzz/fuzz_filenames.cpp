// ParseFileName and CompareFileNames: the input is two texts split at the first line feed. Any
// text aligns to 12 characters with the dot at position 8, no "*" and no lower-case letter; the
// comparison is symmetric, a name matches itself, and "?" matches anything.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/harness.h"
#include "lister/filenames.h"

namespace {

void CheckAligned(const std::string& raw, const std::string& s) {
  if (s.size() != 12 || s[8] != '.') fuzz::Fail("not in the aligned form", raw + " -> " + s);
  for (char c : s)
    if (c == '*' || (c >= 'a' && c <= 'z')) fuzz::Fail("star or lower case left", raw + " -> " + s);
  if (!raw.empty() && (raw[0] == '.' || raw.find_first_of("\\/:<>|") != std::string::npos) &&
      s != "        .   ")
    fuzz::Fail("rejected name not blanked", raw + " -> " + s);
}

// Position by position: equal, or either side "?".
uint8_t Matches(const std::string& a, const std::string& b) {
  for (size_t i = 0; i < 12; ++i) {
    char x = i < a.size() ? a[i] : '\0', y = i < b.size() ? b[i] : '\0';
    if (x != y && x != '?' && y != '?') return 0;
  }
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t nl = input.find('\n');
  const std::string one(input.substr(0, nl));
  const std::string two(nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1));
  std::string a = one, b = two;
  ParseFileName(a);
  ParseFileName(b);
  CheckAligned(one, a);
  CheckAligned(two, b);
  if (CompareFileNames(a, a) != 1) fuzz::Fail("a mask does not match itself", a);
  for (const auto& [x, y] : {std::pair{a, b}, std::pair{one, a}, std::pair{two, b}, std::pair{one, two}}) {
    uint8_t r = CompareFileNames(x, y);
    if (r != CompareFileNames(y, x)) fuzz::Fail("not symmetric", x + " / " + y);
    if (r != Matches(x, y)) fuzz::Fail("wrong match", x + " / " + y);
  }
  if (CompareFileNames(a, "????????????") != 1) fuzz::Fail("all-? mask does not match", a);
  return 0;
}
