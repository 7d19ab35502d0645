// The files an output of the editor must never replace: what the lister and the BBS read.
#include "editor/bbs_files.h"

#include <optional>

#include "platform/in_file.h"

ProtectedFiles BbsFiles(bool with_settings_file, const ConfigRec* syscfg) {
  ProtectedFiles files;
  files.Add("CONFIG.DAT");
  files.Add(kEditorLogName);
  if (with_settings_file) files.Add(kIniName);
  ConfigRec read;
  if (!syscfg) {
    if (auto f = dosfs::InFile::Open("CONFIG.DAT", dosfs::Sharing::Compatibility)) {
      read = DecodeConfigRec(f->ReadAll(kConfigRecSize));
      syscfg = &read;
    }
  }
  if (syscfg) files.AddDataFolder(syscfg->datadir);
  return files;
}

bool Refused(Editor& ed, const std::string& name, ProtectedFiles files) {
  std::optional<std::string> found = files.Find(name);
  if (!found) return false;
  ed.LogText(ProtectedFiles::Refusal(name, *found));
  return true;
}
