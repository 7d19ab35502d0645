// UTF-8 text (as the BBS's JSON files hold it) turned into the code page 437 bytes of a record field.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The text as CP437, at most max_chars characters. ASCII stays as it is; a character of the code
// page's upper half becomes its byte; anything else (a character CP437 lacks, the glyphs it shows for
// control bytes, a byte that is not UTF-8) becomes "?". A NUL ends the text, as in a record field.
std::string Utf8ToCp437(std::string_view utf8, size_t max_chars);
