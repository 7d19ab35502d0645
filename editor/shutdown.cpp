// The editor's one way out: the closing log lines, the error screen for an error, the goodbye line.
#include <cstdarg>
#include <string>

#include "common/format.h"
#include "common/output.h"
#include "editor/editor.h"
#include "editor/screens.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/probes.h"

namespace {
constexpr size_t kScreenLineLimit = 80;

void PrintCentred(int row, const std::string& text) { PrintText(center(text, 80), row, text); }
}  // namespace

// Does not return to its caller: after the closing lines and screens it throws EditorExit, which
// main turns into the exit status. Reason 0 is the normal end; any other value brings the error
// screen and a key wait.
void Editor::bye(int reason, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = VFormat(format, args);
  va_end(args);
  if (message.size() > kLogLineLimit) message.resize(kLogLineLimit);
  platform::Console& con = platform::TheConsole();
  // Headless, nobody sees the error screen: the reason goes to standard error as well.
  if (reason != 0 && con.Headless())
    ExitNote = Format("VTXCFG: ended with reason %d: %s (see %s)", reason, message.c_str(), kEditorLogName);

  long far_heap = 0, near_heap = 0;
  platform::FreeMemoryKb(&far_heap, &near_heap);
  Debug("Memory left @ end: %ldk (FCL) %ldk (CL)", far_heap, near_heap);

  // The time is taken before the error screen waits for a key, so the closing log line tells when
  // the shutdown began, not when the operator answered.
  int64_t now = platform::Now();
  con.ClrScr();
  std::string closing;
  if (reason != 0) {
    con.ClrScr();
    DisplayScreen(2);
    // The literal is split because a hex escape swallows every hex digit after it: "\x03" followed
    // directly by d would be read as one longer escape. An l is no hex digit, so "\x03l" needs no
    // split.
    PrintCentred(17, FormatCut(kScreenLineLimit, "\x03" "dAn error has occurred with %s!", kEditorVersion));
    PrintCentred(19, FormatCut(kScreenLineLimit, "\x03lThe error is\x03" "f: \x03o%s", message.c_str()));
    PrintCentred(21, "\x03nPress any key!");
    // Logged before the key wait, so the reason is on record even if nobody presses a key.
    Log("!!! Shutting down: Reason #%d - %s", reason, message.c_str());
    closing = platform::FormatLocal("[Log file closed (error): %B %d, %Y at %H:%M.%S]", now);
    con.GetPlainKey();
  } else {
    closing = platform::FormatLocal("[Log file closed (finished): %B %d, %Y at %H:%M.%S]", now);
  }
  LogText(closing);
  if (LogFile) LogFile->CloseOnSignal(false);  // the block is closed

  con.ClrScr();
  PrintCentred(10, FormatCut(kScreenLineLimit, "\x03nTHANKS FOR USING %s!", kEditorVersion));
  con.Present();
  platform::CosmeticPauseMs(1000);

  // The log is released only after the last line has gone through LogText.
  LogFile.reset();
  con.GotoXY(1, 22);
  con.NormalCursor();
  con.SetForeground(7);
  throw EditorExit{reason};
}
