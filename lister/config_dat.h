// The lister's load of the BBS configuration.
#pragma once
#include <cstdint>

#include "common/run_log.h"
#include "common/wwiv.h"

// CONFIG.DAT of the current folder into *syscfg: 1 when it was read; 0 when it is missing (with its
// log line) or cannot be opened.
uint8_t ReadConfigDat(RunLog& log, ConfigRec* syscfg);
