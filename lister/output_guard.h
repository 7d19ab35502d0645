// The files no output of the run may replace: those the BBS and the run read.
#pragma once
#include <memory>
#include <string>

#include "common/protected_files.h"
#include "common/run_log.h"
#include "common/wwiv.h"
#include "lister/options.h"

class OutputGuard {
 public:
  OutputGuard(RunLog& log, const Options& options, const ConfigRec& syscfg)
      : log_(log), options_(options), syscfg_(syscfg) {}

  // True, after an "ERR:" log line naming it, when the output about to be made under `name` is a file
  // the BBS or the run reads (CONFIG.DAT, VANTRIX.INI, the log, the chain file, the data folder's
  // files, the inclusion file). An inclusion file being made may replace the one the settings name.
  bool RefusedOutput(const std::string& name, bool inclusion_file = false);

 private:
  RunLog& log_;
  const Options& options_;
  const ConfigRec& syscfg_;
  std::unique_ptr<ProtectedFiles> protected_;  // found when first asked
};
