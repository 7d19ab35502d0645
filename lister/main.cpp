// VANTRIX: the master file lister. Its long options are read here; the DOS switches by the run.
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/long_options.h"
#include "lister/run.h"
#include "lister/version.h"
#include "platform/console.h"
#include "platform/file_layer.h"
#include "platform/memory.h"
#include "platform/signals.h"
#include "platform/workers.h"

namespace {

// Turns the command line into a single call of VantrixMain. Long options are parsed first, and
// help, version or a refused option ends the program before signal handling, console, workers or
// file layer are started. Otherwise main builds a second argument list without them, sets up the
// platform objects and passes on the list, the HTML and JSON file names and a place for a closing
// note. The option table serves both the parser and the help text, so an id, its row and its case
// in main have to stay in step.
enum LongOption { kHelpOption, kVersionOption, kHtmlOption, kJsonOption };

// Every long option of the lister. One that carries something into the run gets its row here and
// its case in main, which hands its value on.
constexpr longopt::Option kLongOptions[] = {
    {kHelpOption, "help", "", "show this help and end"},
    {kVersionOption, "version", "", "show the version and end"},
    {kHtmlOption, "html", "FILE", "also write the listing as an HTML page (UTF-8) to FILE"},
    {kJsonOption, "json", "FILE", "also write the listing as JSON (UTF-8) to FILE"},
};

// Ends with the "Long options:" heading and its newline because PrintUsage puts the generated
// option rows straight after it. The DOS switches above are plain text and have to be kept in step
// with the switch parser by hand.
constexpr const char* kUsageHead =
    "Usage: VANTRIX [/SWITCH]...\n"
    "       VANTRIX --help | --version\n"
    "Vantrix v2.10, the master file lister of a WWIV BBS. Run it in the BBS main\n"
    "folder, the one holding CONFIG.DAT (config.json on a WWIV 5 board): it reads\n"
    "that, the directory table DIRS.DAT (or dirs.json) and each directory's .DIR and\n"
    ".EXT files (never writing them) and writes the report (VANTRIX.LST), FILES.BBS\n"
    "lists and VANTRIX.LOG. The first run needs /A to build the inclusion file\n"
    "VANTRIX.INC.\n"
    "\n"
    "DOS switches (case-insensitive; * toggles a VANTRIX.INI setting for this run):\n"
    "  /*          write the settings into VANTRIX.LOG\n"
    "  /+          append the report to the last one\n"
    "  /.[node]    run as a WWIV chain for a caller (CHAIN.TXT, CHAIN.nnn)\n"
    "  /2        * file sharing\n"
    "  /?          show the help screens and end\n"
    "  /A[name]    build a complete inclusion file (VANTRIX.INC) and list with it\n"
    "  /A![name]   only build the inclusion file\n"
    "  /C          run the settings editor VTXCFG (given alone: only the editor)\n"
    "  /DEBUG      debug lines in the log\n"
    "  /DS<n>      only directories whose DSL is n or more (0 to 255)\n"
    "  /DA<x>      only directories whose DAR holds the letter x (A to P)\n"
    "  /E        * extended descriptions\n"
    "  /F[name]  * a list in each hard-disk directory (/FF FILES.BBS, /F data file)\n"
    "  /G        * GIF sizes and colours\n"
    "  /H        * strip high and low ASCII\n"
    "  /I<name>    use another inclusion file (.INC added to a name without a dot)\n"
    "  /I:<data>   list only the directory of this data file\n"
    "  /K<mask>    only files matching the mask\n"
    "  /L        * log entries\n"
    "  /M        * long file information\n"
    "  /N[days]    only files this many days old or newer (14)\n"
    "  /O<name>    write the report to another file\n"
    "  /Q        * quiet: no screen updating\n"
    "  /R<drives>  treat these drive letters as CD-ROM drives\n"
    "  /V        * directory information\n"
    "  /W[file]  * WWIV colour codes (file: one line of ten colour characters)\n"
    "  /X        * check that each file exists\n"
    "  /Z        * take each file's size from the disk\n"
    "  /!          skip CD-ROM directories\n"
    "\n"
    "Long options:\n";

// The leading newline makes the blank line between the last generated option row and this section.
constexpr const char* kUsageTail =
    "\n"
    "Environment:\n"
    "  COMSPEC             the command interpreter that starts VTXCFG; always needed\n"
    "  VANTRIX_DRIVE_<X>   the folder standing for DOS drive X: in the BBS's paths\n"
    "  VANTRIX_COM<n>      the caller's line for COM n in a chain run: a device\n"
    "                      (default /dev/ttyS<n-1>) or fd:N, an inherited descriptor\n"
    "  VANTRIX_NODELAY=1   skip the cosmetic pauses\n"
    "  VANTRIX_SCREEN_LOG  a file that gets the screen as text at every key wait\n"
    "  VANTRIX_CLOCK       fix the clock at these seconds since 1970\n"
    "\n"
    "The exit status is the run's reason number, 0 for a normal end; VANTRIX(1) has\n"
    "the table.\n";

void PrintUsage() {
  // The rows in the middle come from kLongOptions, so a new option shows up in the help without a
  // change to the text around it.
  std::string text = kUsageHead + longopt::Describe(kLongOptions) + kUsageTail +
                     longopt::WhereTheDocsAre("VANTRIX(1), VTXCFG(1), KORVATAB(1), vantrix.ini(5)");
  std::fputs(text.c_str(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  longopt::Parsed parsed = longopt::Parse(kLongOptions, argc, argv);
  if (!parsed.error.empty()) return longopt::Refuse("VANTRIX", parsed.error);
  FileListNames lists;
  // Options are acted on in the order of parsed.given: a help or version option ends the program
  // at once and leaves those after it unexamined, while a second --html or --json value would
  // replace the first.
  for (const longopt::Given& option : parsed.given) {
    switch (option.id) {
      case kHelpOption:
        PrintUsage();
        return 0;
      case kVersionOption:
        std::fputs(longopt::VersionLine("VANTRIX", kVersion).c_str(), stdout);
        return 0;
      case kHtmlOption:
      case kJsonOption:
        // An empty name has to be refused here, since further on an empty HtmlList or JsonList
        // means that no such list is wanted.
        if (option.value.empty())
          return longopt::Refuse("VANTRIX", std::string("option '--") + (option.id == kHtmlOption ? "html" : "json") +
                                                "' needs a file name");
        (option.id == kHtmlOption ? lists.html : lists.json) = option.value;
        break;
    }
  }
  // The run sees the DOS switches only: the long options (up to a lone "--") are left out.
  std::vector<char*> args{argv[0]};
  bool long_options = true;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Only the first lone "--" is dropped, and everything after it is kept even with leading
    // dashes. For example, "VANTRIX /A --html=a.htm -- --x" reaches the run as "VANTRIX /A --x".
    if (long_options && arg == "--") {
      long_options = false;
      continue;
    }
    if (long_options && arg.starts_with("--")) continue;
    args.push_back(argv[i]);
  }
  platform::StartSignalHandling();
  platform::ReuseFreedBlocks();
  platform::Console console;
  platform::Workers workers;
  // The file layer is built on the workers, so it is declared after them and, as locals are
  // destroyed in reverse order, goes before they do.
  dosfs::FileLayer files(workers);
  std::string note;
  int status = VantrixMain(static_cast<int>(args.size()), args.data(), &note, lists);
  // The run hands its note back instead of printing it, and it goes to stderr whatever the status
  // is.
  if (!note.empty()) std::fputs((note + "\n").c_str(), stderr);
  return status;
}
