// Little-endian numbers and NUL-ended texts read back from a record's bytes at their offsets.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace recordbytes {

inline std::uint32_t U32At(const std::string& b, std::size_t off) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b.at(off))) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b.at(off + 1))) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b.at(off + 2))) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b.at(off + 3))) << 24;
}

inline std::uint16_t U16At(const std::string& b, std::size_t off) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b.at(off)) |
                                    static_cast<unsigned char>(b.at(off + 1)) << 8);
}

// The text of a field up to its NUL.
inline std::string TextAt(const std::string& b, std::size_t off, std::size_t width) {
  std::string s = b.substr(off, width);
  return s.substr(0, s.find('\0'));
}

}  // namespace recordbytes
