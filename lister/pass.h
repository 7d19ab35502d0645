// The directory pass: the directory table in its order, the directories the inclusion file and the
// selections name, and each one's records listed through the writer, with the status screen and the
// caller kept informed.
#pragma once
#include <memory>

#include "common/directory_table.h"
#include "common/run_log.h"
#include "common/wwiv.h"
#include "lister/options.h"
#include "lister/remote.h"
#include "lister/totals.h"
#include "lister/writer.h"

// Opens the directory table (dirs.json or DIRS.DAT) into `table` (held open by the caller until the run ends), loads the inclusion file
// and lists every selected directory; `totals` keep the run's figures as they grow (a run that ends
// on the way still logs them). The failures before the first directory and a failed message to the
// caller end the run (Ending).
void DirectoryPass(const Options& options, const ConfigRec& syscfg, RunLog& log, RemoteLink& remote,
                   ReportWriter& writer, Totals& totals, std::unique_ptr<DirectoryTable>& table);
