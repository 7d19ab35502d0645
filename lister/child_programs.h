// Child programs: a command line run through the command interpreter, and the settings editor.
#pragma once
#include <cstdint>

#include "common/run_log.h"

constexpr const char* kEditorName = "VTXCFG.EXE";

// Runs the command line (cut to 160 characters) through COMSPEC and waits for it; 1 when the
// interpreter ran, whatever it then did. 0, with errno set to the reason, when it could not be
// started: the system error is logged and the log is closed.
uint8_t SystemExecute(RunLog& log, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Runs the settings editor, with the settings file deleted first when `del` is set. The log is closed
// while the editor runs and opened again after it. An editor that could not be started ends the run
// with exit status 2, a log that cannot be opened again with status 1 (DirectExit).
void ExecuteCFG(RunLog& log, bool del);
