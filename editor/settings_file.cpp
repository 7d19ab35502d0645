// The editor's side of VANTRIX.INI: read at start-up, written when the operator quits and saves.
#include "editor/settings_file.h"

#include <string>

#include "common/settings.h"
#include "editor/bbs_files.h"

void ReadConfigFile(Editor& ed) {
  EditorReadConfigFile(ed.INI, [&ed](const std::string& line) { ed.LogText(line); });
}

void WriteConfigFile(Editor& ed) {
  if (Refused(ed, kIniName, BbsFiles(false, nullptr)) || !EditorWriteConfigFile(ed.INI)) {
    ed.Log("Cannot create VANTRIX.INI -- Unknown cause!");
    ed.bye(33, "Could not create VANTRIX.INI");
  }
}
