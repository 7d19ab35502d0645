// Opening the lister's log block, and its memory lines.
#include "lister/log.h"

#include <string>

#include "common/format.h"
#include "common/output.h"
#include "lister/version.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/probes.h"

// Opens the log block and records free memory, and OpenLog calls WriteMemoryLine for the first
// reading once the log is open.
void WriteMemoryLine(RunLog& log, const char* when) {
  long far_heap = 0, near_heap = 0;
  platform::FreeMemoryKb(&far_heap, &near_heap);
  log.Debug("Memory left @ %s: %ldk (FCL) %ldk (CL)", when, far_heap, near_heap);
}

uint8_t OpenLog(RunLog& log) {
  // With no log to write to, the failure goes to the screen, and the 0 returned tells the caller
  // that no block was begun.
  if (!log.Open(kLogName)) {
    platform::TheConsole().ClrScr();
    print(1, 1, "\x03lUnknown error opening log file!");
    print(1, 3, "\x03n" "Check to make certain that any VANTRIX.LOG is not marked as read-only.");
    print(1, 4, "\x03nTry deleting any VANTRIX.LOG and then run VANTRIX again.");
    return 0;
  }
  log.Put(Format("\n[%s log file opened: %s]\n", kVersion, LogTime(platform::Now()).c_str()));
  log.CloseOnSignal(log.Entries());
  // Testing OkDebug here also skips the memory query when debug lines are off.
  if (log.OkDebug()) WriteMemoryLine(log, "start");
  return 1;
}
