// The lister's shutdown: its log lines of the totals, the shared sequence, and the files closed.
#include "lister/shutdown.h"

#include "lister/time_stamps.h"
#include "platform/out_file.h"

// Ends a run: EndRun logs the totals, calls bye, closes the files through CloseAllFiles and then
// deletes the temporary inclusion files. bye is given the log, so it has to come before the
// closing.
void CloseAllFiles(RunLog& log, ReportWriter& writer, std::unique_ptr<DirectoryTable>& table) {
  writer.CloseAll();
  table.reset();
  log.Close();
}

std::string EndRun(const Ending& ending, RunLog& log, const Totals& totals, ReportWriter& writer,
                   std::unique_ptr<DirectoryTable>& table, TemporaryInclusion& temporary) {
  // In whole seconds: 125 becomes 2 min and 5 sec.
  uint32_t elapsed = date_to_daten() - totals.StartTime;
  uint32_t minutes = elapsed / 60;
  uint32_t seconds = elapsed % 60;
  if (minutes > 86400) {  // always so before the pass has begun
    minutes = 0;
    seconds = 1;
  }
  log.Log("\n %lu files processed -- %luk bytes", static_cast<unsigned long>(totals.TotalFileCount),
          static_cast<unsigned long>(totals.TotalByteSize));
  log.Log("Total time to run: %ld min%s., %ld sec%s.", static_cast<long>(minutes), minutes > 1 ? "s" : "",
          static_cast<long>(seconds), seconds > 1 ? "s" : "");
  std::string note = bye(kListerShutdown, log, ending);
  CloseAllFiles(log, writer, table);
  dosfs::Remove(kTempIncName);
  if (!temporary.name.empty()) dosfs::Remove(temporary.name);
  // Released after the removal, so that a fatal signal before this point still finds the guard in
  // place.
  temporary.remover.reset();
  return note;
}
