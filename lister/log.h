// The lister's side of the log: its style, the start of a block, and the free-memory lines.
#pragma once
#include <cstdint>

#include "common/run_log.h"

constexpr LogStyle kListerLog{511, "Vantrix", false};

// Opens VANTRIX.LOG and writes the "opened" line (and with OkDebug the start memory line); 0, after
// the three lines on the screen, when it cannot be opened.
uint8_t OpenLog(RunLog& log);
// The debug line of the free memory at `when` ("start", "end").
void WriteMemoryLine(RunLog& log, const char* when);
