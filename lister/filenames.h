// File names in the stored 12-character form (base name blank-padded to 8, a dot, extension to 3):
// aligning a name or mask, and matching two of them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Aligns `s` in place: "*" fills the rest of its part with "?", upper case; a name starting with a dot
// or holding \ / : < > | becomes the blank name "        .   ".
void ParseFileName(std::string& s);
// 1 when the two aligned texts match in all 12 positions (equal, or either one "?"), else 0.
uint8_t CompareFileNames(std::string_view one, std::string_view two);
