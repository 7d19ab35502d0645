// The BBS's configuration in its main folder, CONFIG.DAT or a WWIV 5 board's config.json, as both
// programs load it.
#pragma once
#include <optional>
#include <string>

#include "common/wwiv.h"
#include "platform/in_file.h"

constexpr const char* kConfigDatName = "CONFIG.DAT";

// CONFIG.DAT read whole with `sharing`. An open refused because another node holds the file for the
// moment it takes to read it is tried again `retries` times, 10 ms apart, as DOS does with a sharing
// violation. Nothing when it cannot be opened.
std::optional<ConfigRec> LoadConfigDat(dosfs::Sharing sharing, int retries = 0);
// The board's configuration from `file`, CONFIG.DAT or config.json as BoardConfigFile names it, opened
// and tried again as LoadConfigDat does. Nothing when it cannot be opened, or when config.json cannot
// be read; *why then says why.
std::optional<ConfigRec> LoadBoardConfig(const std::string& file, dosfs::Sharing sharing, int retries,
                                         std::string* why);
