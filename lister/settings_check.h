// The lister's side of VANTRIX.INI: the check that starts the editor for a missing or invalid file,
// the reader, and the /* report of the settings in the log.
#pragma once
#include "common/run_log.h"
#include "common/settings.h"

// Missing, unreadable, of another revision or not 20 lines: logged, and the editor makes a new file.
void CheckConfigFile(RunLog& log);
// The settings into INI; reason 19 (Ending) when the file cannot be opened.
void ReadConfigFile(IniRec& INI);
void DisplayINIvalues(RunLog& log, const IniRec& ini);
