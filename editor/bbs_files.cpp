// The files an output of the editor must never replace: what the lister and the BBS read.
#include "editor/bbs_files.h"

#include <optional>
#include <string>

#include "common/config_dat.h"
#include "common/config_json.h"
#include "common/run_log.h"
#include "common/settings.h"
#include "platform/in_file.h"

// Gathers the names an output may not take and tests a proposed name against them: the fixed names
// first, then the data folder of the given or freshly loaded configuration.
ProtectedFiles BbsFiles(bool with_settings_file, const ConfigRec* syscfg) {
  ProtectedFiles files;
  files.Add(kConfigDatName);
  files.Add(kConfigJsonName);
  files.Add(kLogName);
  if (with_settings_file) files.Add(kIniName);
  // Declared outside the block because syscfg may point into it until the data folder is added.
  std::optional<ConfigRec> read;
  if (!syscfg) {
    std::string why;
    read = LoadBoardConfig(BoardConfigFile(), dosfs::Sharing::Compatibility, 0, &why);
    if (read) syscfg = &*read;
  }
  // With no configuration to be had, only the fixed names are in the set.
  if (syscfg) files.AddDataFolder(syscfg->datadir);
  return files;
}

bool Refused(RunLog& log, const std::string& name, ProtectedFiles files) {
  std::optional<std::string> found = files.Find(name);
  if (!found) return false;
  log.LogText(ProtectedFiles::Refusal(name, *found));
  return true;
}
