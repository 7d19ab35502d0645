// The files an output of the editor must never replace: what the lister and the BBS read.
#pragma once
#include <string>

#include "common/protected_files.h"
#include "common/wwiv.h"
#include "common/run_log.h"

// The log, the settings file (left out for the editor's own save), CONFIG.DAT and the files of its
// data folder; `syscfg` is read from CONFIG.DAT when not given.
ProtectedFiles BbsFiles(bool with_settings_file, const ConfigRec* syscfg);
// True, after the "ERR:" log line naming it, when `name` is one of `files`.
bool Refused(RunLog& log, const std::string& name, ProtectedFiles files);
