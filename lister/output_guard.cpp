// The protected files, found when an output is first checked.
#include "lister/output_guard.h"

#include <optional>

#include "common/config_dat.h"
#include "common/config_json.h"
#include "common/settings.h"

// Checks an output name against protected files gathered on the first call and kept, so the chain
// file name and data folder must be set before then. INI.IFile is read at each ordinary check
// instead.
bool OutputGuard::RefusedOutput(const std::string& name, bool inclusion_file) {
  if (!protected_) {
    protected_ = std::make_unique<ProtectedFiles>();
    for (const char* file : {kConfigDatName, kConfigJsonName, kIniName, kLogName}) protected_->Add(file);
    protected_->Add(options_.ChainFileName);
    protected_->AddDataFolder(syscfg_.datadir);
  }
  std::optional<std::string> found = protected_->Find(name, inclusion_file ? std::string() : options_.INI.IFile);
  if (!found) return false;
  log_.LogText(ProtectedFiles::Refusal(name, *found));
  return true;
}
