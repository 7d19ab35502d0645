// The lister's entry: start-up checks in their fixed order, the one-shot switches, and the listing run.
#include <cctype>
#include <cstdlib>

#include "common/format.h"
#include "common/output.h"
#include "common/strings.h"
#include "lister/run.h"
#include "lister/vtx_screens.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/folder_cache.h"
#include "platform/serial.h"
#include "platform/shell.h"

namespace {

// Takes the program from its command line to its exit status. VantrixMain puts the arguments in
// upper case into one Run, which StartUp fills with settings, caller details and switch results,
// and which ListingRun then uses to write the report. Endings travel as a thrown ProgramExit that
// VantrixMain catches, so the code after a run.bye call relies on that call not returning. The
// order in StartUp matters: the log opens before the checks that write to it, and VANTRIX.INI is
// read before the switches that change its settings.
bool Has(const std::string& cls, char letter) { return cls.find(letter) != std::string::npos; }

// Chain mode: node number, chain file, caller's name, ANSI flag and port, and the modem check.
void ReadChainFile(Run& run) {
  unsigned node = 0;
  std::string chain = "CHAIN.TXT";
  for (const std::string& arg : run.args) {
    if (arg.rfind("/.", 0) != 0) continue;
    // "/.5" gives node 5 and CHAIN.005, while node 0 or 1 leaves CHAIN.TXT in place.
    node = static_cast<uint16_t>(AtoL(arg.substr(2)));
    if (node > 1) chain = Format("CHAIN.%3.3u", node);
  }
  run.ChainFileName = chain;
  run.Log("*>*>*> VANTRIX is executing from WWIV (Node %u -- %s)! <*<*<*", node, chain.c_str());
  if (!FileExist(run, chain)) run.bye(3, "Cannot find %s", chain.c_str());
  std::unique_ptr<TextLineReader> reader = TextLineReader::Open(chain);
  if (!reader) run.bye(4, "Unknown error reading %s", chain.c_str());
  std::string line;
  // Lines count from 0, so the name, ANSI flag and port come from the 2nd, 14th and 21st lines. A
  // shorter file leaves the later fields as they were.
  for (int n = 0; n < 24 && reader->Next(&line); ++n) {
    if (n == 1) {
      run.UserName = StripNewline(CString(line));
      if (run.UserName.size() > 30) run.UserName.resize(30);
    } else if (n == 13) {
      run.Ansi = static_cast<uint8_t>(AtoL(line));
    } else if (n == 20) {
      // Ports are held from 0: a 1 in the file becomes 0. A 0 wraps to 65535, and adding one for
      // the log message brings it back to COM0.
      run.ComPort = static_cast<uint16_t>(AtoL(line) - 1);
    }
  }
  reader.reset();
  run.Log("       User executing program: %s", run.UserName.c_str());
  bool ok = CheckModem(run, run.ComPort) != 0;
  run.Log(">*>*>*%s Modem port (COM%u) %s being used. *<*<*<", ok ? "" : " ERR:",
          static_cast<unsigned>(static_cast<uint16_t>(run.ComPort + 1)), ok ? "is" : "is not");
  // ListingRun sends its notice to the caller only when this is set.
  if (ok) run.OnLine = true;
}

// Start-up, steps 1 to 16.
void StartUp(Run& run) {
  // Whether the run chains to a caller is known from the command line alone; it is settled before
  // anything can read a key or start the editor, so the caller's line is never a keyboard.
  for (const std::string& arg : run.args)
    if (arg.size() >= 2 && arg[0] == '/') run.CLS += arg[1];
  // CLS holds the second character of each slash argument, so "/A /I:X" gives "AI". The one-shot
  // checks below look only at these letters.
  if (run.CLS.size() > 80) run.CLS.resize(80);
  const bool door = Has(run.CLS, '.');
  if (door) platform::IsolateCaller();

  platform::Console& con = platform::TheConsole();
  run.OkDebug = dosfs::Attributes("DEBUG.XXX") == 0 ? 1 : 0;
  // Messages logged before VANTRIX.INI has been read need logging switched on.
  run.INI.OkLogEntry = true;
  for (std::string& c : run.Color) c.clear();

  con.ClrScr();
  con.HideCursor();
  if (door) con.Present();  // a local terminal is taken at once: keys typed meanwhile never echo
  if (!OpenLog(run)) throw ProgramExit{1};
  if (!platform::FindDosProgram(kEditorName)) {
    SystemError(run, ENOENT, kEditorName);
    run.bye(1, "VTXCFG.EXE does not exist in the current directory!");
  }
  if (!platform::Comspec()) run.bye(2, "COMSPEC enviroment variable not set!");
  CheckConfigFile(run);
  ReadConfigFile(run);

  if (door) ReadChainFile(run);
  // /L reverses the setting from VANTRIX.INI, so it turns logging on where the file has it off.
  // Repeating /L does not reverse it again.
  if (Has(run.CLS, 'L')) run.INI.OkLogEntry = !run.INI.OkLogEntry;
  if (!run.INI.OkLogEntry) {
    // Logging is on for this one entry; otherwise the notice that it is disabled would be dropped
    // too.
    run.INI.OkLogEntry = true;
    run.LogText(platform::FormatLocal("[Log file disabled: %B %d, %Y at %H:%M.%S]", platform::Now()));
    run.INI.OkLogEntry = false;
  }
  if (run.LogFile) run.LogFile->CloseOnSignal(run.INI.OkLogEntry);
  if (!ReadConfigDat(run)) run.bye(5, "Error reading CONFIG.DAT!");
  if (Has(run.CLS, '*') && run.INI.OkLogEntry) {
    run.Log("/* switch (Display VANTRIX.INI entries in log file)");
    DisplayINIvalues(run);
  }
  if (Has(run.CLS, '?')) {
    run.Log("/? switch (View online help)");
    DisplayScreen(run, 2);
    run.bye(0, "/? used to view help screen.");
  }
  if (Has(run.CLS, 'C')) {
    run.Log("/C switch (Execute VTXCFG.EXE)");
    ExecuteCFG(run, 0);
    // With /C as the sole slash switch the run ends here; beside other switches it goes on to the
    // listing.
    if (run.CLS.size() == 1) run.bye(0, "Executed Vantrix Configuration.");
  }
  ParseSwitches(run);
}

}  // namespace

// Draws the screen, tells an online caller, then opens, fills and commits the report. It leaves
// through run.bye even on success.
void ListingRun(Run& run) {
  DisplayScreen(run, 1);
  std::string title = Format("\x05" "a\x03l%s Master Files Lister and MORE!", kVersion);
  PrintText(center(title, 80), 3, title);
  ShowField(StatusField::kCommandLine, run.CLS);
  if (run.INI.Share) {
    share_installed(run);
    detect_multitask(run);
    ShowMultitasker(run);
  } else {
    ShowField(StatusField::kFileSharing, "NO");
  }
  if (run.OnLine) {
    if (run.OkDebug) run.Debug("ANSI is %s", run.Ansi ? "ON" : "OFF");
    CheckRemote(run, pre_mprint(run, run.ComPort, "\n%s%s %sis building file list.\n\r",
                                run.Ansi ? "\x1b[1;36m" : "", run.syscfg.systemname.c_str(),
                                run.Ansi ? "\x1b[0;36m" : ""));
  }
  const char* mode = run.Append ? "append" : "create";
  run.Log("   Opening %s in %s mode.", run.INI.OutFile.c_str(), mode);
  // A refused name leaves Report null, so it ends with the same status 28 as a failed open.
  if (!RefusedOutput(run, run.INI.OutFile))
    run.Report = run.Append ? TextFile::Append(run.INI.OutFile) : TextFile::Create(run.INI.OutFile);
  if (!run.Report) run.bye(28, "Unknown error opening %s in %s mode.", run.INI.OutFile.c_str(), mode);
  run.Report->WriteInBackground();  // the report is most of what a run writes
  if (!run.Append) WriteReportHeader(run);

  DirectoryPass(run);

  WriteReportTotals(run);
  std::string name = run.INI.OutFile;
  // The commit result is kept while the report is released, so a failed write ends with status 34
  // instead of being reported as finished.
  bool written = run.Report->Commit();
  run.Report.reset();
  if (!written) run.bye(34, "Error writing %s!", name.c_str());
  run.bye(0, "Finished run");
}

// Returns the low byte of the ending's status. Closing the files and finishing the console come
// after the catch, so they run for early endings as well as a finished listing.
int VantrixMain(int argc, char** argv, std::string* exit_note) {
  Run run;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // The cast matters: toupper is undefined for negative char values other than EOF, which high
    // characters can be where char is signed.
    for (char& c : arg) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    run.args.push_back(arg);
  }
  int status = 0;
  try {
    StartUp(run);
    ListingRun(run);
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  run.CloseAllFiles();
  platform::TheConsole().Finish();
  if (exit_note) *exit_note = run.ExitNote;
  return status & 0xFF;
}
