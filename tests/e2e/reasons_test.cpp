// How runs end: the exit status and the log for every reason this build can raise, with an old
// report in place that an early or failed end must leave untouched.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/mini_bbs.h"

namespace {

namespace fs = std::filesystem;
using e2e::Crlf;
using minibbs::Dir;
using minibbs::File;

// Runs the lister once per table entry in a throwaway BBS folder and compares how it ended with
// what the entry expects. Cases() builds the table, and the parameterised test at the end turns
// its entries into separate tests. An entry can act twice: fixture edits the description of the
// small BBS before it is written to disk, and prepare edits the written folder or the run options
// just before the start. Exit status, log text, changed files and removed files are then compared
// in full, so an entry that lists no changes also asserts that the old VANTRIX.LST survived.
const std::string kOldReport = "Old report\r\n";
// Starts with a blank line and has <time> where the clock time would be, as the outcome's log has
// too. It appears twice in a case where the editor ran in between, because the lister reopens its
// log afterwards.
const std::string kOpened = "\n[Vantrix v2.10 log file opened: <time>]\n";
// Logged before the report is opened. In an expected log it shows that the switches and the
// configuration were accepted and the run failed later.
const std::string kOpening = "   Opening VANTRIX.LST in create mode.\n";
// The counts of a run that ended before the directory pass began.
const std::string kEarly = "\n 0 files processed -- 0k bytes\nTotal time to run: 0 min., 1 sec.\n";
// Closes the log of a run that shuts down with a numbered reason. The cases that exit directly
// have no closing line.
const std::string kError = "[Log file closed (error): <time>]\n";
// Closes the log of the runs that end with status 0.
const std::string kFinished = "[Log file closed (finished): <time>]\n";
// Looked for on the screen and not in the log, since these cases leave no log file that could hold
// them.
const std::vector<std::string> kLogFailureLines = {
    "Unknown error opening log file!", "Check to make certain that any VANTRIX.LOG is not marked as read-only.",
    "Try deleting any VANTRIX.LOG and then run VANTRIX again."};

// A copy of the lister alone in a folder, so that no editor stands beside it.
std::string LonelyLister(const fs::path& scratch) {
  // The folder lies in scratch, outside the BBS folder, so the copy is neither found by a search
  // of the current folder nor counted among the files the run wrote.
  fs::create_directories(scratch / "alone");
  const fs::path copy = scratch / "alone" / "VANTRIX";
  // copy_file throws if the target exists, so this can be called once per scratch folder. The test
  // makes a new one for each case.
  fs::copy_file(VANTRIX_BIN, copy);
  return copy.string();
}

// A file limit of 8 blocks (4096 or 8192 bytes, as the shell counts them), with SIGXFSZ ignored so
// that a write past it fails instead of ending the program.
std::string Limited(const fs::path& scratch) {
  // Both settings pass through exec, so making them in the shell is enough for the lister to run
  // under them. The limit holds for each file separately, not for the sum of what is written.
  return minibbs::Wrapper(scratch, "limited", "trap '' XFSZ; ulimit -f 8");
}

// One run and its expected end. The entries are written as positional initialisers, so the order
// of the fields matters: a new field belongs at the end, with a default, or every entry has to
// change. An empty function means that nothing is altered at that stage.
struct ReasonCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold just
  // letters and digits.
  std::string name;
  std::vector<std::string> args;
  std::function<void(minibbs::Bbs&)> fixture;  // changes before the folder is written
  // Changes to the written folder and the run (scratch is a folder outside it).
  std::function<void(const fs::path& bbs, const fs::path& scratch, e2e::RunOptions&)> prepare;
  // Equals the number in the "Reason #" line when the log has one, so reason 13 gives status 13.
  // The direct exits use 1 and 2 without such a line.
  int status;
  // Written with plain \n and converted to CRLF before the comparison. It is the whole log, not an
  // extract.
  std::string log;
  // Maps a path to its full contents after the run. The default, an empty map, is a check too: it
  // says that the run added and changed nothing.
  std::map<std::string, std::string> written = {};  // files the run adds or changes
  std::vector<std::string> removed = {};
  // When empty, the screen is not checked.
  std::vector<std::string> screen = {};  // texts the last screen shows
};
// GoogleTest finds this overload by the argument's type and prints the name on a failure, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.name; }

std::vector<ReasonCase> Cases() {
  std::vector<ReasonCase> c;
  // /A! builds the inclusion file from the directory table and stops there: the expected log has
  // no report opening line, and the status is 0. The three names come out in CRLF lines and match
  // the "Number of directories is: 3" of later cases.
  c.push_back({"BuildInclusionFileOnly",
               {"/A!NAME.INC"},
               {},
               {},
               0,
               kOpened + "/A! (Created new inclusion file called NAME.INC)\n" + kEarly + kFinished,
               {{"NAME.INC", Crlf("UPLOADS\nPICS\nCDROM\n")}}});
  // The editor is found in the current folder as vtxcfg, in any case and without .EXE.
  c.push_back({"EditorFromTheCurrentFolder",
               {"/C"},
               {},
               [](const fs::path& bbs, const fs::path& scratch, e2e::RunOptions& o) {
                 // Without the lonely copy, an editor standing beside the binary could be run
                 // instead of the script below.
                 o.binary = LonelyLister(scratch);
                 // The script leaves a marker in its working folder. Finding EDITOR.RAN among the
                 // written files proves that this script ran, and ran in the BBS folder.
                 bbswriter::WriteFile(bbs / "vtxcfg", "#!/bin/sh\necho ran >EDITOR.RAN\n");
                 // A newly written file has no execute permission, so it is added here; the other
                 // permission bits stay as they are.
                 fs::permissions(bbs / "vtxcfg", fs::perms::owner_all, fs::perm_options::add);
               },
               0,
               kOpened + "/C switch (Execute VTXCFG.EXE)\n" + kOpened + kEarly + kFinished,
               {{"EDITOR.RAN", "ran\n"}}});
  c.push_back({"NoEditor",
               {},
               {},
               [](const fs::path&, const fs::path& scratch, e2e::RunOptions& o) { o.binary = LonelyLister(scratch); },
               1,
               kOpened + "ERR: Vantrix could not locate VTXCFG.EXE!\n" + kEarly +
                   "!!! Shutting down: Reason #1 - VTXCFG.EXE does not exist in the current directory!\n" + kError});
  c.push_back({"NoComspec",
               {},
               {},
               [](const fs::path&, const fs::path& scratch, e2e::RunOptions& o) {
                 // The variable is removed in the shell that turns into the lister, so it is
                 // absent and not merely empty.
                 o.binary = minibbs::Wrapper(scratch, "nocomspec", "unset COMSPEC");
               },
               2,
               kOpened + kEarly + "!!! Shutting down: Reason #2 - COMSPEC enviroment variable not set!\n" + kError});
  // The node number picks the file name: 7 is padded to three digits and gives CHAIN.007, while
  // node 1 in the next case gives CHAIN.TXT. The WWIV line is logged before the file is looked
  // for, so it is there even though the file is not.
  c.push_back({"NoChainFile",
               {"/.7"},
               {},
               {},
               3,
               kOpened + "*>*>*> VANTRIX is executing from WWIV (Node 7 -- CHAIN.007)! <*<*<*\n" +
                   "ERR: Vantrix could not locate CHAIN.007!\n" + kEarly +
                   "!!! Shutting down: Reason #3 - Cannot find CHAIN.007\n" + kError});
  // A folder has the name of the chain file. The search finds it, so there is no "could not
  // locate" line, but reading fails, which gives reason 4 instead of 3.
  c.push_back({"ChainFileUnreadable",
               {"/.1"},
               [](minibbs::Bbs& b) { b.folders.push_back("CHAIN.TXT"); },
               {},
               4,
               kOpened + "*>*>*> VANTRIX is executing from WWIV (Node 1 -- CHAIN.TXT)! <*<*<*\n" + kEarly +
                   "!!! Shutting down: Reason #4 - Unknown error reading CHAIN.TXT\n" + kError});
  // A missing CONFIG.DAT logs two lines of its own before the shutdown. The unreadable one in the
  // next case ends with the same reason 5 but without them.
  c.push_back({"NoConfigDat",
               {},
               {},
               [](const fs::path& bbs, const fs::path&, e2e::RunOptions&) { fs::remove(bbs / "CONFIG.DAT"); },
               5,
               kOpened + "ERR: Vantrix could not locate CONFIG.DAT!\n" +
                   "Could not find CONFIG.DAT -- please run from main BBS directory!\n" + kEarly +
                   "!!! Shutting down: Reason #5 - Error reading CONFIG.DAT!\n" + kError});
  c.push_back({"ConfigDatUnreadable",
               {},
               {},
               [](const fs::path& bbs, const fs::path&, e2e::RunOptions&) {
                 // The file has to go first, because a folder cannot be created under a name that
                 // a file holds. A folder is used since opening it as a file fails even for root,
                 // whom permission bits would not stop.
                 fs::remove(bbs / "CONFIG.DAT");
                 fs::create_directory(bbs / "CONFIG.DAT");
               },
               5,
               kOpened + kEarly + "!!! Shutting down: Reason #5 - Error reading CONFIG.DAT!\n" + kError});
  // Eight letters, a dot and a four-letter extension make 13 characters, one more than the 12 of a
  // full 8.3 name.
  c.push_back({"MaskTooLong",
               {"/KABCDEFGH.ZIPX"},
               {},
               {},
               10,
               kOpened + kEarly + "!!! Shutting down: Reason #10 - Invalid file mask, filename too long.\n" + kError});
  // 256 is the first value above the range 0 to 255. The switch's own line is logged before the
  // value is checked.
  c.push_back({"DslTooHigh",
               {"/DS256"},
               {},
               {},
               11,
               kOpened + "/DS switch (DSL/DAR checking)\n" + kEarly +
                   "!!! Shutting down: Reason #11 - DSL entered was not between 0 and 255!\n" + kError});
  // -1 is the first value below the range, which shows that the minus sign is read as part of the
  // number.
  c.push_back({"DslNegative",
               {"/DS-1"},
               {},
               {},
               11,
               kOpened + "/DS switch (DSL/DAR checking)\n" + kEarly +
                   "!!! Shutting down: Reason #11 - DSL entered was not between 0 and 255!\n" + kError});
  // The one-line file of /I: is gone after the end.
  c.push_back({"DarOutOfRange",
               {"/I:PICS", "/DAQ"},
               {},
               {},
               12,
               kOpened + "/I: switch (use datafile)\n   Using PICS as data file to process.\n" +
                   "/DA switch (DSL/DAR checking)\n" + kEarly +
                   "!!! Shutting down: Reason #12 - DAR entered was not between A and P!\n" + kError});
  // The "Created new inclusion file" line is logged before the build is tried, so it stands in the
  // log of a failed build as well. The existing VANTRIX.INC has the same name as the file to be
  // built; with no changes listed, the case also checks that it is kept.
  c.push_back({"InclusionFileWithoutTable",
               {"/A"},
               {},
               [](const fs::path& bbs, const fs::path&, e2e::RunOptions&) { fs::remove(bbs / "DATA" / "DIRS.DAT"); },
               13,
               kOpened + "/A (Created new inclusion file called VANTRIX.INC)\n" +
                   "ERR: Vantrix could not locate DATA\\DIRS.DAT!\n" + "ERROR: Could not find DATA\\DIRS.DAT!\n" +
                   kEarly + "!!! Shutting down: Reason #13 - Error creating VANTRIX.INC -- inclusion file.\n" +
                   kError});
  c.push_back({"InclusionFileTableUnreadable",
               {"/A"},
               {},
               [](const fs::path& bbs, const fs::path&, e2e::RunOptions&) {
                 // The table is swapped for a folder, so it is found but cannot be read: the
                 // "could not locate" line of the case above is absent, and the reason is still
                 // 13.
                 fs::remove(bbs / "DATA" / "DIRS.DAT");
                 fs::create_directory(bbs / "DATA" / "DIRS.DAT");
               },
               13,
               kOpened + "/A (Created new inclusion file called VANTRIX.INC)\n" +
                   "ERROR: Could not open DATA\\DIRS.DAT for reading!\n" + kEarly +
                   "!!! Shutting down: Reason #13 - Error creating VANTRIX.INC -- inclusion file.\n" + kError});
  // The folder SUB occupies the name, so no file can be created there. /A! takes the name as given
  // and adds no extension.
  c.push_back({"InclusionFileNotCreated",
               {"/A!SUB"},
               [](minibbs::Bbs& b) { b.folders.push_back("SUB"); },
               {},
               13,
               kOpened + "/A! (Created new inclusion file called SUB)\n" + "ERROR: Could not open INC for writing!\n" +
                   kEarly + "!!! Shutting down: Reason #13 - Error creating SUB -- inclusion file.\n" + kError});
  // 2000 names do not fit under the file limit: the old VANTRIX.INC stays as it was.
  c.push_back({"InclusionFileWriteError",
               {"/A!"},
               [](minibbs::Bbs& b) {
                 // A known old content, which must still be there after the failed write.
                 b.inc = std::vector<std::string>{"OLD"};
                 for (int i = 0; i < 2000; ++i) {
                   // Counting from 10000 gives names of equal length, D10000 to D11999. With CRLF
                   // each takes 8 bytes, so 2000 of them need 16000 bytes, well over the limit
                   // even if it is 8192.
                   minibbs::Directory d = Dir("Many", "D" + std::to_string(10000 + i), "FILES\\MANY\\", {});
                   d.has_dir = false;
                   b.dirs.push_back(d);
                 }
               },
               [](const fs::path&, const fs::path& scratch, e2e::RunOptions& o) { o.binary = Limited(scratch); },
               13,
               kOpened + "/A! (Created new inclusion file called VANTRIX.INC)\n" + "ERR: Error writing VANTRIX.INC!\n" +
                   kEarly + "!!! Shutting down: Reason #13 - Error creating VANTRIX.INC -- inclusion file.\n" +
                   kError});
  // A folder where the run's own VANTRIX.$$$ goes: the wrapper's process id is the lister's.
  c.push_back({"TempFileNotCreated",
               {"/I:PICS"},
               {},
               [](const fs::path&, const fs::path& scratch, e2e::RunOptions& o) {
                 // The shell receives \$\$\$ and then $$: the escaped dollars stay as they are and
                 // the last pair becomes the process id. With id 1234 the folder is
                 // .VANTRIX.$$$.vtx-1234, the very name the lister wants for its file.
                 o.binary = minibbs::Wrapper(scratch, "blocked", "mkdir \".VANTRIX.\\$\\$\\$.vtx-$$\"");
               },
               14,
               kOpened + kEarly + "!!! Shutting down: Reason #14 - Could not open temp. file!\n" + kError});
  // The name alone is 9000 bytes, more than the larger reading of the limit, 8192, so this single
  // line cannot be written. The "/I: switch" line is missing from the log because it comes after a
  // successful write.
  c.push_back({"TempFileWriteError",
               {"/I:" + std::string(9000, 'N')},
               {},
               [](const fs::path&, const fs::path& scratch, e2e::RunOptions& o) { o.binary = Limited(scratch); },
               14,
               kOpened + "ERR: Error writing VANTRIX.$$$!\n" + kEarly +
                   "!!! Shutting down: Reason #14 - Could not open temp. file!\n" + kError});
  c.push_back(
      {"DataFileNotNamed",
       {"/I:"},
       {},
       {},
       15,
       kOpened + kEarly + "!!! Shutting down: Reason #15 - /I: was used, but no filename was specified!\n" + kError});
  // A stale VANTRIX.$$$ is removed at the end too.
  c.push_back({"InclusionFileNotNamed",
               {"/I"},
               [](minibbs::Bbs& b) { b.files["VANTRIX.$$$"] = "STALE\r\n"; },
               {},
               16,
               kOpened + kEarly + "!!! Shutting down: Reason #16 - /I switch (no filename specified)\n" + kError,
               {},
               {"VANTRIX.$$$"}});
  // A name longer than its field builds nothing: the run ends as a failed build does.
  const std::string name81 = std::string(77, 'N') + ".INC";
  // 77 letters and ".INC" make 81 characters, one over the limit. The length is checked before the
  // "Created new inclusion file" line, which is therefore absent.
  c.push_back({"InclusionFileNameTooLong",
               {"/A" + name81},
               {},
               {},
               13,
               kOpened + "ERR: /A file name is longer than 80 characters: " + name81 + "\n" + kEarly +
                   "!!! Shutting down: Reason #13 - Error creating " + name81 + " -- inclusion file.\n" + kError});
  // Same name and same end as with /A, but the error line must name the switch that was used, /A!.
  c.push_back({"InclusionFileNameTooLongToBuildOnly",
               {"/A!" + name81},
               {},
               {},
               13,
               kOpened + "ERR: /A! file name is longer than 80 characters: " + name81 + "\n" + kEarly +
                   "!!! Shutting down: Reason #13 - Error creating " + name81 + " -- inclusion file.\n" + kError});
  // 76 letters and the ".INC" appended make 80: the whole name is looked for.
  c.push_back({"InclusionFileOf80CharactersMissing",
               {"/I" + std::string(76, 'N')},
               {},
               {},
               17,
               kOpened + "ERR: Vantrix could not locate " + std::string(76, 'N') + ".INC!\n" + kEarly +
                   "!!! Shutting down: Reason #17 - Cound not find the /I specified file (" + std::string(76, 'N') +
                   ".INC)!\n" + kError});
  // The name is put in capitals and gets .INC when it has no extension: missing becomes
  // MISSING.INC, both in the search and in the messages.
  c.push_back({"InclusionFileMissing",
               {"/Imissing"},
               {},
               {},
               17,
               kOpened + "ERR: Vantrix could not locate MISSING.INC!\n" + kEarly +
                   "!!! Shutting down: Reason #17 - Cound not find the /I specified file (MISSING.INC)!\n" + kError});
  // The switch and the file name are logged before the file is looked for. Its absence has no
  // "could not locate" line, just the shutdown reason.
  c.push_back({"ColourFileMissing",
               {"/WNOFILE.TXT"},
               {},
               {},
               18,
               kOpened + "/W toggle (Use WWIV color codes)\n   Using NOFILE.TXT custom color file.\n" + kEarly +
                   "!!! Shutting down: Reason #18 - /W specified filename (NOFILE.TXT) not found\n" + kError});
  // An "editor" that leaves no settings file behind.
  c.push_back({"SettingsNotRecreated",
               {},
               [](minibbs::Bbs& b) { b.write_ini = false; },
               [](const fs::path&, const fs::path&, e2e::RunOptions& o) { o.env["COMSPEC"] = "/bin/true"; },
               19,
               kOpened + "ERR: Vantrix could not locate VANTRIX.INI!\n" +
                   "\xFA\xF9> VANTRIX.INI is missing -- auto-executing VTXCFG program.\n" + kOpened + kEarly +
                   "!!! Shutting down: Reason #19 - ERROR: Unable to open VANTRIX.INI for reading!\n" + kError});
  // The name is logged in capitals, and the mode line comes before the attempt to open. A report
  // cannot be created in a folder that does not exist, and the run does not make the folder.
  c.push_back({"ReportFolderMissing",
               {"/Onowhere\\x.lst"},
               {},
               {},
               28,
               kOpened + "/O switch (Use {different} output file)\n   Using NOWHERE\\X.LST for output file name.\n" +
                   "   Opening NOWHERE\\X.LST in create mode.\n" + kEarly +
                   "!!! Shutting down: Reason #28 - Unknown error opening NOWHERE\\X.LST in create mode.\n" + kError});
  // The append mode fails with the same reason 28 as the create mode; the mode named in the text
  // is what differs.
  c.push_back({"ReportNotAppendable",
               {"/+"},
               {},
               [](const fs::path& bbs, const fs::path&, e2e::RunOptions&) {
                 // Takes away the old report that the test put there, so that the folder can have
                 // its name. This happens before the run and so is not a removal by it.
                 fs::remove(bbs / "VANTRIX.LST");
                 fs::create_directory(bbs / "VANTRIX.LST");
               },
               28,
               kOpened + "/+ switch (Append this file to last one)\n   Opening VANTRIX.LST in append mode.\n" + kEarly +
                   "!!! Shutting down: Reason #28 - Unknown error opening VANTRIX.LST in append mode.\n" + kError});
  // The report has already been opened when the table is found missing, so the old report must
  // survive an abandoned new one here.
  c.push_back({"NoDirectoryTable",
               {},
               {},
               [](const fs::path& bbs, const fs::path&, e2e::RunOptions&) { fs::remove(bbs / "DATA" / "DIRS.DAT"); },
               29,
               kOpened + kOpening + "ERR: Vantrix could not locate DATA\\DIRS.DAT!\n" + kEarly +
                   "!!! Shutting down: Reason #29 - Could not locate DATA\\DIRS.DAT!\n" + kError});
  // A table that exists but cannot be opened has its own reason, 30, while a missing one gives 29
  // and an extra "could not locate" line.
  c.push_back(
      {"DirectoryTableUnreadable",
       {},
       {},
       [](const fs::path& bbs, const fs::path&, e2e::RunOptions&) {
         fs::remove(bbs / "DATA" / "DIRS.DAT");
         fs::create_directory(bbs / "DATA" / "DIRS.DAT");
       },
       30,
       kOpened + kOpening + kEarly + "!!! Shutting down: Reason #30 - Unable to open DATA\\DIRS.DAT!\n" + kError});
  // The directory table is read before the inclusion file, hence the count of 3 in the log. A
  // folder in the file's place gives reason 31; the missing file of the next case gives 32.
  c.push_back({"InclusionFileUnreadable",
               {},
               {},
               [](const fs::path& bbs, const fs::path&, e2e::RunOptions&) {
                 fs::remove(bbs / "VANTRIX.INC");
                 fs::create_directory(bbs / "VANTRIX.INC");
               },
               31,
               kOpened + kOpening + "   Number of directories is: 3\n" + kEarly +
                   "!!! Shutting down: Reason #31 - Cannot open inclusion file (VANTRIX.INC) for processing!\n" +
                   kError});
  c.push_back({"NoInclusionFile",
               {},
               {},
               [](const fs::path& bbs, const fs::path&, e2e::RunOptions&) { fs::remove(bbs / "VANTRIX.INC"); },
               32,
               kOpened + kOpening + "   Number of directories is: 3\n" +
                   "ERR: Vantrix could not locate VANTRIX.INC!\n" + kEarly +
                   "!!! Shutting down: Reason #32 - Could not find VANTRIX.INC!\n" + kError});
  // The report and the directory's list outgrow the file limit: the list's failure is logged, the
  // run ends with reason 34, and the old report and the old list stay as they were.
  c.push_back({"ReportWriteError",
               {"/F"},
               [](minibbs::Bbs& b) {
                 // 300 files of 1024 bytes, F1000.ZIP to F1299.ZIP, give the "300 files processed
                 // -- 300k bytes" of the expected log.
                 std::vector<bbswriter::UploadsRec> files;
                 for (int i = 0; i < 300; ++i)
                   files.push_back(File("F" + std::to_string(1000 + i) + ".ZIP", "A file", 1024));
                 b.dirs = {Dir("Big", "BIG", "FILES\\BIG\\", files)};
                 // The table now has just BIG, so an inclusion list made for other directories
                 // must not be carried over.
                 b.inc.reset();
                 // The host path has forward slashes, while the log names the same file as
                 // FILES\BIG\BIG.BBS. As no change is listed for it, the old text must survive the
                 // failed write.
                 b.files["FILES/BIG/BIG.BBS"] = "Old list\r\n";
               },
               [](const fs::path&, const fs::path& scratch, e2e::RunOptions& o) { o.binary = Limited(scratch); },
               34,
               kOpened + "/F toggle (Creating FILES.BBS type files.)\n   Using DATA file for files' names.\n" +
                   kOpening + "   Number of directories is: 1\n" +
                   "\xF9\xF9\xF9"
                   "Processing: BIG\n" +
                   ">>> Creating FILES\\BIG\\BIG.BBS (FILES.BBS)\n" + "    Number of files: 300\n" +
                   "ERR: Error writing FILES\\BIG\\BIG.BBS!\n" +
                   "\n 300 files processed -- 300k bytes\nTotal time to run: 0 min., 0 sec.\n" +
                   "!!! Shutting down: Reason #34 - Error writing VANTRIX.LST!\n" + kError});
  // The first directory's list fails to be written while the second is listed: its error line still
  // comes before the second directory's lines, and the old list stays.
  c.push_back({"ListWriteErrorBeforeTheNextDirectory",
               {"/F"},
               [](minibbs::Bbs& b) {
                 std::vector<bbswriter::UploadsRec> files;
                 for (int i = 0; i < 300; ++i)
                   files.push_back(File("F" + std::to_string(1000 + i) + ".ZIP", "A file", 1024));
                 // The second directory adds one file of 2048 bytes, so the totals are 300 + 1 =
                 // 301 files and 300 + 2 = 302k. These counts show that the run went on after the
                 // first list had failed.
                 b.dirs = {Dir("Big", "BIG", "FILES\\BIG\\", files),
                           Dir("Small", "SMALL", "FILES\\SMALL\\", {File("ONE.ZIP", "One", 2048)})};
                 b.inc.reset();
                 b.files["FILES/BIG/BIG.BBS"] = "Old list\r\n";  // FILES\SMALL\ is missing: no list there
               },
               [](const fs::path&, const fs::path& scratch, e2e::RunOptions& o) { o.binary = Limited(scratch); },
               34,
               kOpened + "/F toggle (Creating FILES.BBS type files.)\n   Using DATA file for files' names.\n" +
                   kOpening + "   Number of directories is: 2\n" +
                   "\xF9\xF9\xF9"
                   "Processing: BIG\n" +
                   ">>> Creating FILES\\BIG\\BIG.BBS (FILES.BBS)\n" + "    Number of files: 300\n" +
                   "ERR: Error writing FILES\\BIG\\BIG.BBS!\n" +
                   "\xF9\xF9\xF9"
                   "Processing: SMALL\n" +
                   ">>> Creating FILES\\SMALL\\SMALL.BBS (FILES.BBS)\n" + "    Number of files: 1\n" +
                   "\n 301 files processed -- 302k bytes\nTotal time to run: 0 min., 0 sec.\n" +
                   "!!! Shutting down: Reason #34 - Error writing VANTRIX.LST!\n" + kError});
  // Direct exits: the interpreter cannot be started (2), the log cannot be reopened after the editor (1).
  c.push_back({"EditorNotStarted",
               {"/C"},
               {},
               [](const fs::path&, const fs::path&, e2e::RunOptions& o) { o.env["COMSPEC"] = "/nonexistent/sh"; },
               2,
               kOpened + "/C switch (Execute VTXCFG.EXE)\n" +
                   "ERR: The command interpreter /nonexistent/sh (COMSPEC) could not be started: No such file or "
                   "directory\n"});
  // The log is opened normally at first and lost while the editor runs. The lister cannot report
  // this in the log, so the screen is checked.
  c.push_back({"LogNotReopened",
               {"/C"},
               {},
               [](const fs::path& bbs, const fs::path& scratch, e2e::RunOptions& o) {
                 o.binary = LonelyLister(scratch);
                 bbswriter::WriteFile(bbs / "VTXCFG", "#!/bin/sh\nrm VANTRIX.LOG && mkdir VANTRIX.LOG\n");
                 fs::permissions(bbs / "VTXCFG", fs::perms::owner_all, fs::perm_options::add);
               },
               1,
               "",
               {},
               {},
               kLogFailureLines});
  // The log cannot be opened at all.
  c.push_back({"LogNotOpened",
               {},
               [](minibbs::Bbs& b) { b.folders.push_back("VANTRIX.LOG"); },
               {},
               1,
               "",
               {},
               {},
               kLogFailureLines});
  return c;
}

// Adds no state of its own; it supplies GetParam() and gives the tests their suite name.
class Reason : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(Reason, EndsWithItsStatusAndLogLines) {
  const ReasonCase& rc = GetParam();
  // Two folders, so that wrappers and copied binaries in scratch are not mistaken for files the
  // run wrote into the BBS.
  e2e::TempDir dir, scratch;
  minibbs::Bbs bbs = minibbs::Small();
  // Set before the fixture is called, so that a case may still replace or drop it.
  bbs.files["VANTRIX.LST"] = kOldReport;
  // Many cases leave the function empty, and calling an empty std::function would throw.
  if (rc.fixture) rc.fixture(bbs);
  bbs.Write(dir.path());
  e2e::RunOptions options;
  options.args = rc.args;
  // Must come after Write, since it edits files on disk, and after the arguments are set, so that
  // it has the final say on the options.
  if (rc.prepare) rc.prepare(dir.path(), scratch.path(), options);
  minibbs::Outcome o = minibbs::RunIn(dir.path(), options);
  EXPECT_EQ(o.status, rc.status);
  EXPECT_EQ(o.log, Crlf(rc.log));
  EXPECT_EQ(o.written, rc.written);
  EXPECT_EQ(o.removed, rc.removed);
  // Checked after every case, whether or not it used /I:, because no end of a run may leave this
  // file behind.
  EXPECT_FALSE(fs::is_regular_file(dir / "VANTRIX.$$$"));
  // Each text may stand anywhere in the captured screens; the one not found is printed with the
  // failure.
  for (const std::string& text : rc.screen) EXPECT_NE(o.run.screens.find(text), std::string::npos) << text;
}

// The case name replaces the default index, giving names such as
// Cases/Reason.EndsWithItsStatusAndLogLines/NoEditor, which can be picked with a filter and do not
// shift when cases are added.
INSTANTIATE_TEST_SUITE_P(Cases, Reason, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ReasonCase>& i) { return i.param.name; });

}  // namespace
