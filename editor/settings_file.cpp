// The editor's side of VANTRIX.INI: read at start-up, written when the operator quits and saves.
#include "editor/settings_file.h"

#include <string>

#include "common/settings.h"
#include "common/shutdown.h"
#include "editor/bbs_files.h"

void ReadConfigFile(Editor& ed) {
  EditorReadConfigFile(ed.INI, [&ed](const std::string& line) { ed.log.LogText(line); });
  ed.FollowOkLogEntry();
}

void WriteConfigFile(Editor& ed) {
  if (Refused(ed.log, kIniName, BbsFiles(false, nullptr)) || !EditorWriteConfigFile(ed.INI)) {
    ed.log.Log("Cannot create VANTRIX.INI -- Unknown cause!");
    throw Ending(Reason::kSettingsNotSaved);
  }
}
