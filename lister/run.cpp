// The lister's entry: start-up checks in their fixed order, the one-shot switches, the listing run,
// and the one end every run goes through.
#include "lister/run.h"

#include <cctype>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "common/directory_table.h"
#include "common/existence.h"
#include "common/format.h"
#include "common/output.h"
#include "common/run_log.h"
#include "common/shutdown.h"
#include "lister/chain.h"
#include "lister/child_programs.h"
#include "lister/config_dat.h"
#include "lister/environment.h"
#include "lister/inclusion.h"
#include "lister/log.h"
#include "lister/options.h"
#include "lister/output_guard.h"
#include "lister/pass.h"
#include "lister/remote.h"
#include "lister/screens.h"
#include "lister/settings_check.h"
#include "lister/shutdown.h"
#include "lister/status_screen.h"
#include "lister/switches.h"
#include "lister/totals.h"
#include "lister/version.h"
#include "lister/writer.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/folder_cache.h"
#include "platform/serial.h"
#include "platform/shell.h"

namespace {

// What main owns for one run; each routine below is handed the parts it uses.
struct Lister {
  Options options;
  ConfigRec syscfg;
  RunLog log{kListerLog};
  RemoteLink remote{log, options.INI};
  OutputGuard guard{log, options, syscfg};
  ReportWriter writer{options, syscfg, log, guard};
  Totals totals;
  TemporaryInclusion temporary;
  std::unique_ptr<DirectoryTable> directories;  // DIRS.DAT or dirs.json, open from the pass to the end of the run
};

bool Has(const std::string& cls, char letter) { return cls.find(letter) != std::string::npos; }

// Log entries follow the settings' flag.
void SetLogEntries(Lister& run, bool on) {
  run.options.INI.OkLogEntry = on;
  run.log.SetEntries(on);
}

// Start-up, in its fixed order, up to the switch parser.
void StartUp(Lister& run) {
  Options& options = run.options;
  RunLog& log = run.log;
  // Whether the run chains to a caller is known from the command line alone; it is settled before
  // anything can read a key or start the editor, so the caller's line is never a keyboard.
  for (const std::string& arg : options.args)
    if (arg.size() >= 2 && arg[0] == '/') options.CLS += arg[1];
  if (options.CLS.size() > 80) options.CLS.resize(80);
  const bool door = Has(options.CLS, '.');
  if (door) platform::IsolateCaller();

  platform::Console& con = platform::TheConsole();
  log.SetOkDebug(dosfs::Attributes("DEBUG.XXX") == 0);
  SetLogEntries(run, true);

  con.ClrScr();
  con.HideCursor();
  if (door) con.Present();  // a local terminal is taken at once: keys typed meanwhile never echo
  if (!OpenLog(log)) throw DirectExit{1, ""};
  if (!platform::FindDosProgram(kEditorName)) {
    SystemError(log, ENOENT, kEditorName);
    throw Ending(Reason::kNoEditor);
  }
  if (!platform::Comspec()) throw Ending(Reason::kNoComspec);
  CheckConfigFile(log);
  ReadConfigFile(options.INI);
  SetLogEntries(run, options.INI.OkLogEntry);

  if (door) {
    unsigned node = 0;
    options.ChainFileName = ChainFileName(options.args, &node);
    ReadChainFile(options.ChainFileName, node, log, run.remote);
  }
  if (Has(options.CLS, 'L')) SetLogEntries(run, !options.INI.OkLogEntry);
  if (!options.INI.OkLogEntry) log.LogAlways("[Log file disabled: " + LogTime(platform::Now()) + "]");
  log.CloseOnSignal(options.INI.OkLogEntry);
  std::string config_file;
  if (!ReadConfigDat(log, &run.syscfg, &config_file)) throw Ending(Reason::kConfigDatUnreadable, {config_file});
  if (Has(options.CLS, '*') && options.INI.OkLogEntry) {
    log.Log("/* switch (Display VANTRIX.INI entries in log file)");
    DisplayINIvalues(log, options.INI);
  }
  if (Has(options.CLS, '?')) {
    log.Log("/? switch (View online help)");
    DisplayScreen(kListerScreens, 2);
    throw Ending(Reason::kHelpShown);
  }
  if (Has(options.CLS, 'C')) {
    log.Log("/C switch (Execute VTXCFG.EXE)");
    ExecuteCFG(log, false);
    if (options.CLS.size() == 1) throw Ending(Reason::kEditorRun);
  }
  ParseSwitches(options, log, run.syscfg, run.guard, run.temporary);
}

// The status screen with the probes, the caller told, the report opened, the pass and the totals.
Ending ListingRun(Lister& run) {
  const Options& options = run.options;
  RunLog& log = run.log;
  RemoteLink& remote = run.remote;
  ReportWriter& writer = run.writer;
  DisplayScreen(kListerScreens, 1);
  std::string title = Format("\x05" "a\x03l%s Master Files Lister and MORE!", kVersion);
  PrintText(center(title, 80), 3, title);
  ShowField(StatusField::kCommandLine, options.CLS);
  if (options.INI.Share) {
    share_installed(log);
    uint8_t multitasker = 0;
    detect_multitask(multitasker);
    ShowMultitasker(log, multitasker);
  } else {
    ShowField(StatusField::kFileSharing, "NO");
  }
  if (remote.OnLine) {
    log.Debug("ANSI is %s", remote.Ansi ? "ON" : "OFF");
    CheckRemote(pre_mprint(remote, remote.ComPort, "\n%s%s %sis building file list.\n\r",
                           remote.Ansi ? "\x1b[1;36m" : "", run.syscfg.systemname.c_str(),
                           remote.Ansi ? "\x1b[0;36m" : ""));
  }
  if (!writer.OpenReport())
    throw Ending(Reason::kReportUnopenable, {options.INI.OutFile, options.Append ? "append" : "create"});
  std::string list;
  if (!writer.OpenLists(&list)) throw Ending(Reason::kReportUnopenable, {list, "create"});
  if (!options.Append) writer.WriteReportHeader();

  DirectoryPass(options, run.syscfg, log, remote, writer, run.totals, run.directories);

  writer.WriteReportTotals(run.totals);
  if (!writer.CommitReport()) throw Ending(Reason::kReportNotWritten, {options.INI.OutFile});
  if (!writer.CommitLists(&list)) throw Ending(Reason::kReportNotWritten, {list});
  return Ending(Reason::kFinished);
}

}  // namespace

int VantrixMain(int argc, char** argv, std::string* exit_note, const FileListNames& lists) {
  Lister run;
  run.options.HtmlList = lists.html;
  run.options.JsonList = lists.json;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    for (char& c : arg) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    run.options.args.push_back(arg);
  }
  int status = 0;
  std::string note;
  std::optional<Ending> ending;
  try {
    StartUp(run);
    ending = ListingRun(run);
  } catch (Ending& e) {
    ending = std::move(e);
  } catch (const DirectExit& e) {
    status = e.status;
    note = e.note;
  }
  if (ending) {
    note = EndRun(*ending, run.log, run.totals, run.writer, run.directories, run.temporary);
    status = ReasonOf(ending->reason).number;
  }
  CloseAllFiles(run.log, run.writer, run.directories);
  platform::TheConsole().Finish();
  if (exit_note) *exit_note = note;
  return status & 0xFF;
}
