// Inclusion files: one directory data-file name a line. The /A maker, the pass's reading of one, and
// the run's own VANTRIX.$$$ that /I: writes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "common/run_log.h"
#include "common/textfile.h"
#include "common/wwiv.h"
#include "lister/output_guard.h"
#include "platform/signals.h"

constexpr const char* kTempIncName = "VANTRIX.$$$";

// Writes `file_name` with the data-file name of every directory of the directory table (dirs.json when
// the data folder holds one, else DIRS.DAT), in table order: 1 when it was written; 0 after its
// "ERROR:" or "ERR:" log line.
uint8_t CreateInclusionFile(const ConfigRec& syscfg, RunLog& log, OutputGuard& guard, const std::string& file_name);

// A data-file name or an inclusion line as they are compared: upper-cased.
std::string UpperName(std::string name);
// The inclusion file, read once: each piece of at most 79 characters, upper-cased, without CR and LF.
// Only the pieces that name one of the `directories` (upper-cased) can select one, and only those
// are kept.
std::unordered_set<std::string> LoadInclusion(TextLineReader& reader, const std::unordered_set<std::string>& directories);

// The run's own VANTRIX.$$$ (/I:), under a name of this run alone so that a run on another node never
// reads or removes it; INI.IFile and the log keep the name VANTRIX.$$$. A fatal signal removes it too.
struct TemporaryInclusion {
  std::string name;  // the DOS name on disk, empty while there is none
  std::unique_ptr<platform::RemovedOnFatalSignal> remover;
};
