// VTXCFG, the settings editor: its long options, start-up and the menu loop.
#include <cctype>
#include <cstdio>
#include <string>
#include <utility>

#include "common/display_screen.h"
#include "common/existence.h"
#include "common/log_writer.h"
#include "common/long_options.h"
#include "common/output.h"
#include "common/reasons.h"
#include "common/shutdown.h"
#include "editor/editor.h"
#include "editor/form.h"
#include "editor/keys.h"
#include "editor/screens.h"
#include "editor/settings_file.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_layer.h"
#include "platform/folder_cache.h"
#include "platform/signals.h"
#include "platform/workers.h"

namespace {

// Fills ed in a fixed order: defaults, log, settings file, debug switches, then banner and form.
// MenuLoop relies on the form image being on the screen already, since it draws only the values
// over it.
void StartUp(Editor& ed, int argc, char** argv) {
  platform::Console& con = platform::TheConsole();
  ed.Finished = false;
  ed.MustSave = false;
  // Defaults go in before the file is looked for, so ed.INI is usable when VANTRIX.INI is missing
  // or rejected.
  SetDefaults(ed.INI);
  con.HideCursor();
  ed.FollowOkLogEntry();
  ed.log.Open(kLogName);  // without a log the editor works on, logging nothing
  ed.log.Log("\n[%s log opened: %s]", kEditorVersion, LogTime(platform::Now()).c_str());
  // Without a settings file MustSave is set, so the defaults now in ed.INI count as not yet saved.
  if (FileExist(ed.log, kIniName))
    ReadConfigFile(ed);
  else
    ed.MustSave = true;
  // Comes after the settings are read because it depends on OkLogEntry; MenuLoop repeats it before
  // every key, as a command may have changed the option.
  ed.log.CloseOnSignal(ed.INI.OkLogEntry);

  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // toupper is defined only for unsigned char values and EOF, so a char above 127 goes through
    // the cast first.
    for (char& c : arg) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The OkDebug test keeps a repeated /DEBUG from logging its line twice.
    if (arg == "/DEBUG" && !ed.log.OkDebug()) {
      ed.log.SetOkDebug(true);
      ed.log.Log("/DEBUG -- Turning DEBUG information ON.");
    }
  }
  // The mere presence of DEBUG.XXX turns debugging on, with no log line of its own.
  if (dosfs::Attributes("DEBUG.XXX") == 0) ed.log.SetOkDebug(true);

  con.ClrScr();
  Banner(kEditorVersion, 12);
  con.Present();
  platform::CosmeticPauseMs(3000);
  con.ClrScr();
  DisplayScreen(kEditorScreens, 1);
}

void MenuLoop(Editor& ed) {
  platform::Console& con = platform::TheConsole();
  // Finished is looked at only between commands, so the command that sets it still runs to its
  // end.
  while (!ed.Finished) {
    ed.log.CloseOnSignal(ed.INI.OkLogEntry);
    Cover_Up(2, 25, 77, 31);
    DrawValues(ed);
    int key = con.GetKey();  // an extended key means nothing here
    // A negative key is the end of input and becomes the quit command, so a headless run whose
    // keys run out leaves the loop instead of waiting for ever.
    Command(ed, key < 0 ? '-' : Upper(key));
  }
}

enum LongOption { kHelpOption, kVersionOption };

constexpr longopt::Option kLongOptions[] = {
    {kHelpOption, "help", "", "show this help and end"},
    {kVersionOption, "version", "", "show the version and end"},
};

constexpr const char* kUsageHead =
    "Usage: VTXCFG [/DEBUG]\n"
    "       VTXCFG --help | --version\n"
    "VTXconfig v1.10, the full-screen editor of the lister's settings VANTRIX.INI,\n"
    "with a maker of inclusion files. Run it in the BBS main folder; VANTRIX runs it\n"
    "by itself when VANTRIX.INI is missing or invalid, and for /C. Headless, it\n"
    "reads its keys from standard input and at their end quits as - does.\n"
    "\n"
    "DOS switch:\n"
    "  /DEBUG   debug lines in VANTRIX.LOG\n"
    "\n"
    "Long options:\n";

constexpr const char* kUsageTail =
    "\n"
    "Environment:\n"
    "  COMSPEC             the command interpreter (the inclusion-file maker's copy)\n"
    "  VANTRIX_DRIVE_<X>   the folder standing for DOS drive X: in the BBS's paths\n"
    "  VANTRIX_NODELAY=1   skip the three-second banner\n"
    "  VANTRIX_SCREEN_LOG  a file that gets the screen as text at every key wait\n"
    "  VANTRIX_CLOCK       fix the clock at these seconds since 1970\n"
    "\n"
    "Keys: B and C the default inclusion and report files; 1 to 4 the COM base\n"
    "addresses (on Linux VANTRIX_COM<n> names the caller's line; a base of 0 still\n"
    "sends nothing to it, any other value is kept for the file's sake); D to O the\n"
    "toggles; ! the defaults; / the inclusion-file maker; * quit and save; - quit\n"
    "without saving.\n";

// Long options end the program before anything is read or written; a DOS switch is read by StartUp.
int LongOptions(int argc, char** argv) {
  longopt::Parsed parsed = longopt::Parse(kLongOptions, argc, argv);
  if (!parsed.error.empty()) return longopt::Refuse("VTXCFG", parsed.error);
  // Both cases return, so with --help and --version together the one given first is answered.
  for (const longopt::Given& option : parsed.given) {
    switch (option.id) {
      case kHelpOption: {
        std::string text = kUsageHead + longopt::Describe(kLongOptions) + kUsageTail +
                           longopt::WhereTheDocsAre("VTXCFG(1), vantrix.ini(5), VANTRIX(1)");
        std::fputs(text.c_str(), stdout);
        return 0;
      }
      case kVersionOption:
        std::fputs(longopt::VersionLine("VTXCFG", kEditorVersion).c_str(), stdout);
        return 0;
    }
  }
  // A negative result tells main to go on; zero or more is the exit status to end with.
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (int status = LongOptions(argc, argv); status >= 0) return status;
  platform::StartSignalHandling();
  // Locals are destroyed in reverse order, so files, which is built on workers, goes before
  // workers, and ed goes before both.
  platform::Console console;
  platform::Workers workers;
  dosfs::FileLayer files(workers);
  Editor ed;
  // Both quit commands end the loop; a settings file that cannot be saved ends the editor from there.
  Ending ending(Reason::kEditorFinished, {kEditorVersion});
  try {
    StartUp(ed, argc, argv);
    MenuLoop(ed);
  } catch (Ending& e) {
    // A thrown Ending replaces the finished one prepared above, so the closing code below is the
    // same for success and failure.
    ending = std::move(e);
  }
  // bye is handed the log, so the log is closed only after it; its note goes to standard error
  // once the console is finished.
  const std::string note = bye(kEditorShutdown, ed.log, ending);
  ed.log.Close();
  console.Finish();
  if (!note.empty()) std::fputs((note + "\n").c_str(), stderr);
  // Only the low byte is returned, as a process status holds no more: reason 33 stays 33.
  return ReasonOf(ending.reason).number & 0xFF;
}
