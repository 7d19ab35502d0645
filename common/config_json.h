// config.json, the configuration of a WWIV 5 board: the four fields the programs use, read into the
// same ConfigRec that CONFIG.DAT gives.
#pragma once
#include <string>
#include <string_view>

#include "common/wwiv.h"
#include "platform/in_file.h"

inline constexpr char kConfigJsonName[] = "config.json";

// The board's configuration file in `folder` (a DOS path ending with a separator; empty: the current
// folder): CONFIG.DAT when it is there, else config.json when it is there, else CONFIG.DAT, whose
// absence the caller reports.
std::string BoardConfigFile(const std::string& folder = "");

// config.json's bytes: the texts "datadir", "systemname", "systemphone" and "sysopname" of its
// "config" object, turned into CP437 and cut to what the record's fields hold (80, 50, 12 and 50
// characters). An absent text is empty, as a short CONFIG.DAT leaves it. A datadir that is not empty
// ends with a separator: one is added when it has none ("\" when it holds backslashes and no slash,
// else "/"), the text giving way to it when it would not fit. False, with the reason in *why and *out
// untouched, for bytes that are not JSON, a top level that is not an object, no "config" object, or
// one of the four that is not a text. "version" and the other members are not looked at.
bool DecodeConfigJson(std::string_view bytes, ConfigRec* out, std::string* why);
// The same from the file at `dos_path`, opened with `sharing`; also false when it cannot be opened.
// The file is read in pieces, never held whole.
bool ReadConfigJson(std::string_view dos_path, dosfs::Sharing sharing, ConfigRec* out, std::string* why);
// The same from an open file.
bool ReadConfigJson(const dosfs::InFile& file, ConfigRec* out, std::string* why);
// Whether `path` names a config.json (as BoardConfigFile gives it) rather than a CONFIG.DAT.
bool IsConfigJson(std::string_view path);
