// The shutdown sequence both programs end with.
#include "common/shutdown.h"

#include "common/error_screen.h"
#include "common/format.h"
#include "common/output.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/probes.h"

namespace {

// Ends a run on the screen and in the log. In bye, the reason's number separates a normal end from
// an error, and its row decides whether ShowError draws the message. The log must still be open
// for the reason and the closing line to reach the file.
void PrintCentred(int row, const std::string& text) { PrintText(center(text, 80), row, text); }

std::string Cut(std::string text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

void ShowError(const ShutdownStyle& style, const std::string& message) {
  platform::Console& con = platform::TheConsole();
  con.ClrScr();
  con.ClrScr();
  con.LoadScreen(ERRORSCREEN.data());
  const size_t limit = style.screen_line_limit;
  // The literal is split after \x03 because the hex escape would otherwise take in the "d" and "A"
  // that follow. Cut runs before centring, so the colour code bytes count towards the limit.
  PrintCentred(17, Cut(Format("\x03" "dAn error has occurred with %s!", style.version), limit));
  PrintCentred(19, Cut("\x03lThe error is\x03" "f: \x03o" + message, limit));
  PrintCentred(21, Cut("\x03nPress any key!", limit));
}

}  // namespace

std::string bye(const ShutdownStyle& style, RunLog& log, const Ending& ending) {
  const ReasonRow& row = ReasonOf(ending.reason);
  const std::string message = Cut(ending.message, log.line_limit());
  platform::Console& con = platform::TheConsole();
  std::string note;
  // Headless, nobody sees the error screen: the reason goes to standard error as well.
  if (row.number != 0 && con.Headless())
    note = Format("%s: ended with reason %d: %s (see %s)", style.program, row.number, message.c_str(), kLogName);

  if (log.OkDebug()) {
    long far_heap = 0, near_heap = 0;
    platform::FreeMemoryKb(&far_heap, &near_heap);
    log.Debug("Memory left @ end: %ldk (FCL) %ldk (CL)", far_heap, near_heap);
  }

  // Taken before any key wait, so the time given to ClosingLine does not include how long the user
  // took.
  const int64_t now = platform::Now();
  con.ClrScr();
  const bool error = row.number != 0;
  if (error) {
    if (row.error_screen) {
      ShowError(style, message);
      if (!style.key_after_log) con.GetPlainKey();
    }
    log.Log("!!! Shutting down: Reason #%d - %s", row.number, message.c_str());
    // The counterpart of the wait above: key_after_log selects one of the two, so a key is asked
    // for once.
    if (row.error_screen && style.key_after_log) con.GetPlainKey();
  }
  log.LogText(ClosingLine(error, now));
  log.CloseOnSignal(false);  // the block is closed

  con.ClrScr();
  PrintCentred(10, Cut(Format("\x03nTHANKS FOR USING %s!", style.version), style.screen_line_limit));
  if (style.goodbye_without_pause || !platform::NoDelay()) con.Present();
  platform::CosmeticPauseMs(1000);

  con.GotoXY(1, 22);
  con.NormalCursor();
  con.SetForeground(7);
  return note;
}
