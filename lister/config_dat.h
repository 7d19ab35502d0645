// The lister's load of the BBS configuration.
#pragma once
#include <cstdint>
#include <string>

#include "common/run_log.h"
#include "common/wwiv.h"

// The board's configuration of the current folder into *syscfg: CONFIG.DAT, or config.json on a WWIV
// 5 board without one; *file_name is the one read or tried. 1 when it was read; 0 when it is missing
// (with its log line), cannot be opened, or is a config.json that cannot be read (with a log line
// giving the reason).
uint8_t ReadConfigDat(RunLog& log, ConfigRec* syscfg, std::string* file_name);
