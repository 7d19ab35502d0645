// The lister's log, debug lines and shutdown, and the start of the settings editor.
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "common/format.h"
#include "common/output.h"
#include "lister/run.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/out_file.h"
#include "platform/probes.h"
#include "platform/shell.h"

namespace {
// Sends log and debug lines to one log file and brings the program to its end. Text from Log and
// Debug passes through LogText, which holds lines back while a FILES.BBS commit is pending;
// SettleFilesBBS waits for that commit and then releases them. Without an open LogFile the text is
// dropped. Both bye and a failed ExecuteCFG finish through CloseAllFiles and leave by throwing
// ProgramExit.
constexpr size_t kLogLineLimit = 511;

// Goes through Debug, so the line is written even when INI.OkLogEntry is off; callers test OkDebug
// first.
void WriteMemoryLine(Run& run, const char* when) {
  long far_heap = 0, near_heap = 0;
  platform::FreeMemoryKb(&far_heap, &near_heap);
  run.Debug("Memory left @ %s: %ldk (FCL) %ldk (CL)", when, far_heap, near_heap);
}
}  // namespace

void Run::LogText(std::string_view text) {
  if (!INI.OkLogEntry || !LogFile) return;
  if (PendingFilesBBS)
    LogFile->HoldLine(text, kLogLineLimit);
  else
    LogFile->Line(text, kLogLineLimit);
}

void Run::SettleFilesBBS() {
  if (!PendingFilesBBS) return;
  bool written = PendingFilesBBS.Wait();
  // Cleared before Log is called, so that LogText writes the error line directly instead of
  // holding it; the held lines follow with WriteHeld.
  PendingFilesBBS = dosfs::PendingCommit();
  if (!written) Log("ERR: Error writing %s!", PendingFilesBBSName.c_str());
  if (LogFile) LogFile->WriteHeld();
}

void Run::Log(const char* format, ...) {
  if (!INI.OkLogEntry || !LogFile) return;
  va_list args;
  va_start(args, format);
  std::string s = VFormat(format, args);
  va_end(args);
  LogText(s);
}

void Run::Debug(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = VFormat(format, args);
  va_end(args);
  bool was = INI.OkLogEntry;
  // Forced on just for this line and then put back, so debug output ignores the log setting; it
  // still needs an open LogFile.
  INI.OkLogEntry = true;
  LogText("DEBUG: " + s);
  INI.OkLogEntry = was;
}

// The log goes last because settling the list can still write an error and the held lines.
// Pointers may be null here, as when the run ends before a report is opened.
void Run::CloseAllFiles() {
  SettleFilesBBS();  // a finished list is kept
  if (OutFileBBS) OutFileBBS->Discard();
  OutFileBBS.reset();
  dosfs::DropPreparedFile();  // one made ahead for a directory not reached
  if (Report) Report->Discard();  // an unfinished report never replaces the old one
  Report.reset();
  DirsDat.reset();
  LogFile.reset();
}

uint8_t OpenLog(Run& run) {
  run.LogFile = LogWriter::Open(kLogName);
  if (!run.LogFile) {
    platform::TheConsole().ClrScr();
    print(1, 1, "\x03lUnknown error opening log file!");
    print(1, 3, "\x03n" "Check to make certain that any VANTRIX.LOG is not marked as read-only.");
    print(1, 4, "\x03nTry deleting any VANTRIX.LOG and then run VANTRIX again.");
    return 0;
  }
  std::string now = platform::FormatLocal(kLogTimeFormat, platform::Now());
  // Put bypasses LogText, so the header is written even with INI.OkLogEntry off.
  run.LogFile->Put(Format("\n[%s log file opened: %s]\n", kVersion, now.c_str()));
  run.LogFile->CloseOnSignal(run.INI.OkLogEntry);
  if (run.OkDebug) WriteMemoryLine(run, "start");
  return 1;
}

// Does not return: it ends in a throw. DirectoryPass relies on that when it uses DirsDat straight
// after the test for a failed open.
void Run::bye(int reason, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = VFormat(format, args);
  va_end(args);
  if (message.size() > kLogLineLimit) message.resize(kLogLineLimit);
  platform::Console& con = platform::TheConsole();
  // Headless, nobody sees the error screen: the reason goes to standard error as well.
  if (reason != 0 && con.Headless())
    ExitNote = Format("VANTRIX: ended with reason %d: %s (see %s)", reason, message.c_str(), kLogName);

  uint32_t elapsed = date_to_daten() - StartTime;
  uint32_t minutes = elapsed / 60;
  uint32_t seconds = elapsed % 60;
  // The subtraction is unsigned, so a StartTime one second ahead of the clock gives 4294967295
  // seconds, or 71582788 minutes. Anything above 86400 minutes (60 days) is reported as 0 min, 1
  // sec instead.
  if (minutes > 86400) {
    minutes = 0;
    seconds = 1;
  }
  Log("\n %lu files processed -- %luk bytes", static_cast<unsigned long>(TotalFileCount),
      static_cast<unsigned long>(TotalByteSize));
  Log("Total time to run: %ld min%s., %ld sec%s.", static_cast<long>(minutes), minutes > 1 ? "s" : "",
      static_cast<long>(seconds), seconds > 1 ? "s" : "");
  if (OkDebug) WriteMemoryLine(*this, "end");

  int64_t now = platform::Now();
  con.ClrScr();
  std::string closing;
  if (reason != 0) {
    // Reason 27 skips the error screen and its wait for a key, but is still logged as an error.
    if (reason != 27) {
      con.ClrScr();
      DisplayScreen(*this, 4);
      std::string line1 = Format("\x03" "dAn error has occurred with %s!", kVersion);
      std::string line2 = "\x03lThe error is\x03" "f: \x03o" + message;
      std::string line3 = "\x03nPress any key!";
      PrintText(center(line1, 80), 17, line1);
      PrintText(center(line2, 80), 19, line2);
      PrintText(center(line3, 80), 21, line3);
      con.GetPlainKey();
    }
    Log("!!! Shutting down: Reason #%d - %s", reason, message.c_str());
    closing = platform::FormatLocal("[Log file closed (error): %B %d, %Y at %H:%M.%S]", now);
  } else {
    closing = platform::FormatLocal("[Log file closed (finished): %B %d, %Y at %H:%M.%S]", now);
  }
  // Already formatted, so it goes to LogText and not through Log, where a % would be taken as a
  // format.
  LogText(closing);
  if (LogFile) LogFile->CloseOnSignal(false);  // the block is closed

  con.ClrScr();
  std::string thanks = Format("\x03nTHANKS FOR USING %s!", kVersion);
  PrintText(center(thanks, 80), 10, thanks);
  if (!platform::NoDelay()) con.Present();
  platform::CosmeticPauseMs(1000);

  CloseAllFiles();
  con.GotoXY(1, 22);
  con.NormalCursor();
  con.SetForeground(7);
  dosfs::Remove(kTempIncName);
  if (!TempIncFile.empty()) dosfs::Remove(TempIncFile);
  TempIncRemover.reset();
  throw ProgramExit{reason};
}

namespace {
// COMSPEC written as on DOS ("C:\COMMAND.COM") names no program on this system.
bool DosStyle(std::string_view comspec) {
  // C:/COMMAND.COM is caught by its drive letter and a path with a backslash by the first test;
  // /bin/sh matches neither.
  return comspec.find('\\') != std::string_view::npos ||
         (comspec.size() >= 2 && comspec[1] == ':' && std::isalpha(static_cast<unsigned char>(comspec[0])));
}
}  // namespace

void ExecuteCFG(Run& run, uint8_t del) {
  run.LogFile.reset();
  platform::Console& con = platform::TheConsole();
  con.ClrScr();
  if (del) dosfs::Remove(kIniName);
  con.Suspend();  // the editor draws on the terminal itself
  uint8_t started = SystemExecute(run, "%s", kEditorName);
  // Saved at once, since Resume may change errno before the message is built.
  const int error = errno;
  con.Resume();
  if (!started) {
    // The log was closed for the editor; it is opened again to say why the editor did not run.
    std::string interpreter = platform::Comspec().value_or("");
    const char* hint = DosStyle(interpreter) ? " (a DOS path: COMSPEC names a program of this system, such as /bin/sh)" : "";
    run.LogFile = LogWriter::Open(kLogName);
    run.Log("ERR: The command interpreter %s (COMSPEC) could not be started: %s%s", interpreter.c_str(),
            std::strerror(error), hint);
    // Set besides the log line, which Log drops when INI.OkLogEntry is off.
    run.ExitNote = Format("VANTRIX: the command interpreter %s (COMSPEC) could not start %s: %s%s",
                          interpreter.c_str(), kEditorName, std::strerror(error), hint);
    run.CloseAllFiles();
    throw ProgramExit{2};
  }
  if (!OpenLog(run)) {
    run.CloseAllFiles();
    throw ProgramExit{1};
  }
  con.ClrScr();
  con.HideCursor();
}
