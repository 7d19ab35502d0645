// The lister's end: its side of the shutdown, and every file closed.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "common/directory_table.h"
#include "common/run_log.h"
#include "common/shutdown.h"
#include "lister/inclusion.h"
#include "lister/totals.h"
#include "lister/version.h"
#include "lister/writer.h"

// The lister's screen lines are never cut; the error screen's key is waited for before the reason is
// logged; with the pauses off only the program's end shows the goodbye.
constexpr ShutdownStyle kListerShutdown{"VANTRIX", kVersion, SIZE_MAX, false, false};

// Every file of the run closed (the log last).
void CloseAllFiles(RunLog& log, ReportWriter& writer, std::unique_ptr<DirectoryTable>& table);

// The end of a run through `bye`: the files processed and the time to run logged, the shutdown,
// every file closed, VANTRIX.$$$ removed (and the run's own). Returns the line for standard error.
std::string EndRun(const Ending& ending, RunLog& log, const Totals& totals, ReportWriter& writer,
                   std::unique_ptr<DirectoryTable>& table, TemporaryInclusion& temporary);
