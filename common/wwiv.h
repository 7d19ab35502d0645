// The BBS's binary records, decoded from their bytes at fixed offsets, and its time stamps.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

constexpr size_t kConfigRecSize = 5660;
constexpr size_t kDirectoryRecSize = 141;
constexpr size_t kUploadsRecSize = 144;
constexpr size_t kExtDescSize = 15;

uint16_t Le16(const uint8_t* p);
uint32_t Le32(const uint8_t* p);
// A text field: up to its NUL, or its whole width when it has none.
std::string TextField(const uint8_t* p, size_t width);

// CONFIG.DAT; only the fields the programs use are kept.
struct ConfigRec {
  std::string datadir;
  std::string systemname;
  std::string systemphone;
  std::string sysopname;
};
// A short record is accepted: missing bytes read as zero.
ConfigRec DecodeConfigRec(std::string_view bytes);

struct DirectoryRec {
  std::string name;      // 41
  std::string filename;  // 9
  std::string path;      // 81
  uint8_t dsl = 0;
  uint8_t age = 0;
  uint16_t dar = 0;
  uint16_t maxfiles = 0;
  uint16_t mask = 0;
  uint16_t type = 0;
};
DirectoryRec DecodeDirectoryRec(const uint8_t* p);  // 141 bytes

constexpr size_t kDescriptionBytes = 59;

struct UploadsRec {
  std::string filename;     // 13: the aligned 12-character name
  std::string description;  // kDescriptionBytes
  std::string date;         // 9
  std::string upby;         // 46
  uint8_t filetype = 0;
  uint16_t numdloads = 0;
  uint16_t ownersys = 0;
  uint16_t ownerusr = 0;
  uint16_t mask = 0;
  uint32_t daten = 0;
  uint32_t numbytes = 0;
};
UploadsRec DecodeUploadsRec(const uint8_t* p);  // 144 bytes
// The same into an existing record, reusing its texts' storage (the pass decodes a million of them).
// Without `all`, the texts a listing line never shows (date, upby) are left as they were.
void DecodeUploadsRec(const uint8_t* p, UploadsRec* u, bool all = true);

constexpr uint16_t kDirMaskCdrom = 0x0040;
