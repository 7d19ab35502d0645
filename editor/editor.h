// The settings editor's state, owned by main for the whole run, and how its log and its end differ
// from the lister's.
#pragma once
#include <cstddef>

#include "common/run_log.h"
#include "common/settings.h"
#include "common/shutdown.h"

constexpr const char* kEditorVersion = "VTXconfig v1.10";

// Lines of at most 160 characters, and the system's errors as debug lines.
constexpr LogStyle kEditorLog{160, "Vantrix Configuration", true};
// The error screen's lines cut at 80 characters, its key read after the reason is logged, and the
// goodbye shown even without the pause.
constexpr ShutdownStyle kEditorShutdown{"VTXCFG", kEditorVersion, 80, true, true};

struct Editor {
  IniRec INI;
  bool Finished = false;
  bool MustSave = false;  // no settings file at start-up: quitting without saving saves all the same
  RunLog log{kEditorLog};

  // The log's entries follow INI.OkLogEntry: called whenever it may have changed.
  void FollowOkLogEntry() { log.SetEntries(INI.OkLogEntry); }
};
