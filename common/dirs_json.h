// dirs.json, the directory table of a WWIV 5 board, read into the same DirectoryRec records that
// DIRS.DAT gives.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/wwiv.h"
#include "platform/in_file.h"

inline constexpr char kDirsJsonName[] = "dirs.json";
// WWIV counts its directories in 16 bits; a longer "dirs" array is a damaged file.
inline constexpr uint32_t kMaxJsonDirectories = 65535;

struct DirsJson {
  std::vector<DirectoryRec> dirs;  // in table order
  bool acs_not_understood = false;  // some "acs" asked for more than its DSL, age and DAR letters
};

// dirs.json's bytes: each object of the top level's "dirs" array gives one record. "name", "filename"
// and "path" are texts turned into CP437 and cut to 40, 8 and 80 characters; "maxfiles" and "mask" are
// whole numbers from 0 to 65535. The DSL, age and DAR letters come from "acs" when the entry has one
// (the conditions ParseAcs reads), else from the numbers "dsl" and "age" (0 to 255) and "dar" (0 to
// 65535) of older files. An absent member is an empty text or 0; other members ("area_tags", ...) are
// not looked at. False, with the reason in *why and *out untouched, for bytes that are not JSON, a top
// level that is not an object, no "dirs" array, an entry that is not an object, a member of the wrong
// type or out of its range, or more than kMaxJsonDirectories entries.
bool DecodeDirsJson(std::string_view bytes, DirsJson* out, std::string* why);
// The same from an open file, read in pieces (never held whole).
bool ReadDirsJson(const dosfs::InFile& file, DirsJson* out, std::string* why);

// The one log line of a run whose directory table held access expressions it did not fully read.
std::string AcsNotUnderstoodLine(std::string_view table_path);
