// CONFIG.DAT, the BBS's configuration in its main folder, as both programs load it.
#pragma once
#include <optional>

#include "common/wwiv.h"
#include "platform/in_file.h"

constexpr const char* kConfigDatName = "CONFIG.DAT";

// CONFIG.DAT read whole with `sharing`. An open refused because another node holds the file for the
// moment it takes to read it is tried again `retries` times, 10 ms apart, as DOS does with a sharing
// violation. Nothing when it cannot be opened.
std::optional<ConfigRec> LoadConfigDat(dosfs::Sharing sharing, int retries = 0);
