// File names in the stored 12-character form: the alignment of a name or mask, and the match.
#include "lister/filenames.h"

#include <cctype>

void ParseFileName(std::string& s) {
  if (!s.empty() && s[0] == '.') {
    s = "        .   ";
    return;
  }
  if (s.find_first_of("\\/:<>|") != std::string::npos) {
    s = "        .   ";
    return;
  }
  size_t dot = s.find('.');
  std::string base = s.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : s.substr(dot + 1);
  base.resize(8, ' ');
  ext.resize(3, ' ');
  bool star = false, blank = false;
  for (char& c : base) {
    if (c == '*') star = true;
    if (c == ' ') blank = true;
    if (star)
      c = '?';
    else if (blank)
      c = ' ';
  }
  star = false;
  for (char& c : ext) {
    if (c == '*') star = true;
    if (star) c = '?';
  }
  s = base + "." + ext;
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// A '?' on either side matches anything, even the NUL standing for a missing character. Characters
// past the twelfth are ignored.
uint8_t CompareFileNames(std::string_view one, std::string_view two) {
  uint8_t result = 1;
  for (size_t i = 0; i < 12; ++i) {
    char a = i < one.size() ? one[i] : '\0';
    char b = i < two.size() ? two[i] : '\0';
    if (a != b && a != '?' && b != '?') result = 0;
  }
  return result;
}
