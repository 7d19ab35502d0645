// A stored 80x25 screen image as text to read and compare: its characters row by row, then its
// colours as one letter a cell, with a key naming each colour.
#pragma once
#include <cstdint>
#include <string>

namespace screentext {

// `name` heads the text; `image` is 4000 bytes, a character and an attribute a cell.
std::string Render(const std::string& name, const uint8_t* image);

}  // namespace screentext
