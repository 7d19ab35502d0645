// Whole runs of the lister on the small fixture, one switch combination per case: the report, every
// FILES.BBS, the inclusion files and the log, byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/mini_bbs.h"

namespace {

using e2e::Crlf;
using minibbs::Sp;

// WWIV colour code k in the normal table.
std::string C(int k) { return std::string("\x03") + static_cast<char>('0' + k); }

// ---- Report pieces of the small fixture (LF line ends; written as CR LF).
const std::string kHeader =
    "Vantrix v2.10 - A master file lister and more - REPORT:\n"
    "\n"
    "File Listing for: Test BBS (555-0100)\n"
    "     Report date: November 14, 2023 at 22:13.20\n"
    " With your SysOp: The Sysop\n";
// The constants from here down are joined from one another while the program starts. Within one
// source file that initialisation runs from top to bottom, so a piece has to stand above whatever
// is built from it: kReport placed above kUpBlock would read a string that is not constructed yet.
const std::string kRule = std::string(78, '\xC4') + "\n";
// Titles are centred on 80 columns: the indent is 40 minus half the text's length, with an odd
// half dropped. "Directory Name : Uploads : 3 files" and its two five-character ends make 44, so
// 40 - 22 = 18. The literal is split before "Directory" because D is a hex digit and would be read
// as part of the \xB5 escape.
const std::string kUpTitle = "\n\n" + Sp(18) +
                             "\xC4\xC4\xCD\xCD\xB5"
                             "Directory Name : Uploads : 3 files\xC6\xCD\xCD\xC4\xC4\n";
// The text is 45 characters long; half of that is 22 once the fraction is dropped, so the indent
// is 18 again. The word stays "files" for a count of 1.
const std::string kPicsTitle = "\n\n" + Sp(18) +
                               "\xC4\xC4\xCD\xCD\xB5"
                               "Directory Name : Pictures : 1 files\xC6\xCD\xCD\xC4\xC4\n";
// 49 characters give 40 - 24 = 16.
const std::string kCdTitle = "\n\n" + Sp(16) +
                             "\xC4\xC4\xCD\xCD\xB5"
                             "Directory Name : Shareware CD : 1 files\xC6\xCD\xCD\xC4\xC4\n";
// Stands between the title and the rule of a directory on CD-ROM. Its 12 characters are centred as
// the title is: 40 - 6 = 34. The split before "CD-ROM" keeps the C out of the \xAF escape.
const std::string kCdMark = Sp(34) +
                            "\xC4\xC4\xAF"
                            "CD-ROM\xAE\xC4\xC4\n";
// The two lines /V adds above the rule. Each is centred by itself: the first is 32 characters long
// and starts after 24 spaces, the second is 65 long and starts after 8. A longer path or data file
// name changes the indent of its own line only.
const std::string kUpVerbose = Sp(24) +
                               "\xC4\xC4\xC4\xAE"
                               "Download Dir.: FILES\\UP\\\xAF\xC4\xC4\xC4\n" +
                               Sp(8) +
                               "\xC4\xC4\xC4<SL: 10  AGE: 0  MAXFILES: 100  DAR: A  DATA FILE: UPLOADS>\xC4\xC4\xC4\n";
// Lengths of 34 and 62 give indents of 23 and 9. The SL of 20 and the DAR of C are the values that
// the SecurityLevelAndAccessLetter case selects this directory by.
const std::string kPicsVerbose = Sp(23) +
                                 "\xC4\xC4\xC4\xAE"
                                 "Download Dir.: FILES\\PICS\\\xAF\xC4\xC4\xC4\n" +
                                 Sp(9) +
                                 "\xC4\xC4\xC4<SL: 20  AGE: 18  MAXFILES: 50  DAR: C  DATA FILE: PICS>\xC4\xC4\xC4\n";
// Goes below kCdMark, not above it, when /V is given. Lengths of 32 and 60 give indents of 24 and
// 10.
const std::string kCdVerbose = Sp(24) +
                               "\xC4\xC4\xC4\xAE"
                               "Download Dir.: E:\\SHARE\\\xAF\xC4\xC4\xC4\n" +
                               Sp(10) +
                               "\xC4\xC4\xC4<SL: 0  AGE: 0  MAXFILES: 0  DAR: -  DATA FILE: CDROM>\xC4\xC4\xC4\n";

// An entry is 80 columns wide: 12 for the name, 2 spaces, 7 for the size and 59 for the
// description. "Sample" has 6 characters, so 53 spaces follow; a changed description needs a
// changed padding here.
const std::string kAbc = "ABC     .ZIP  117k   Sample" + Sp(53) + "\n";
// The tab is kept and counts as one character of the 59: 11 + 48.
const std::string kReadme = "README  .TXT  976k   Read me\tnow" + Sp(48) + "\n";
// Under /H the tab becomes one space, so the length and the padding stay the same.
const std::string kReadmeStripped = "README  .TXT  976k   Read me now" + Sp(48) + "\n";
// Under /Z the size on disk, 2k, replaces the recorded 976k. Three more spaces than digits are not
// enough here: the size field is filled up to 7, which leaves the description in its column.
const std::string kReadmeReal = "README  .TXT  2k     Read me\tnow" + Sp(48) + "\n";
const std::string kGone = "GONE    .ARJ  4k     Missing file" + Sp(47) + "\n";
// What /X shows for a file that is not on disk. " N/A" and three spaces fill the same 7 columns as
// a size, and the file's 4k is left out of the byte total.
const std::string kGoneMissing = "GONE    .ARJ   N/A   Missing file" + Sp(47) + "\n";
const std::string kSunset = "SUNSET  .GIF  3k     A sunset" + Sp(51) + "\n";
// A size on disk below one unit shows as 0k; the entry is still listed and counted as a file, but
// it adds nothing to the bytes.
const std::string kSunsetReal = "SUNSET  .GIF  0k     A sunset" + Sp(51) + "\n";
// The longest size of the fixture: five characters leave two spaces of the 7.
const std::string kDoom = "DOOM    .ZIP  2343k  Doom shareware" + Sp(45) + "\n";
// Extended description lines start under the description column: 12 + 2 + 7 = 21. Unlike the
// description above them they have no trailing padding.
const std::string kReadmeExt = Sp(21) + "First line\n" + Sp(21) + "Second line\n";
// The line /M adds below an entry, with a blank line after it. The name is filled up to 30
// columns, here 11 + 19, and the download count has at least three digits.
const std::string kAbcLong = Sp(14) + "JOHN DOE #1" + Sp(19) + "  [007 d/l's]  (11/11/23)\n\n";
const std::string kReadmeLong = Sp(14) + "JANE" + Sp(26) + "  [123 d/l's]  (11/13/23)\n\n";
// October 25 is 20 days before the report date of November 14, so this is the one file that the
// 14-day limit of /N drops.
const std::string kGoneLong = Sp(14) + "NOBODY" + Sp(24) + "  [000 d/l's]  (10/25/23)\n\n";
const std::string kSunsetLong = Sp(14) + "PAINTER" + Sp(23) + "  [042 d/l's]  (11/12/23)\n\n";
// Three digits are a minimum and not a limit: a count of 1000 is written whole and pushes the date
// one column to the right.
const std::string kDoomLong = Sp(14) + "ID" + Sp(28) + "  [1000 d/l's]  (11/13/23)\n\n";
// The line /G adds for the GIF file. With /M as well it follows the blank line that ends
// kSunsetLong.
const std::string kSunsetGif = Sp(14) + "(640x480 -- 256 colors)\n";
// 117 + 976 + 4 + 3 + 2343 = 3443. A case that drops a file or changes a size spells out its own
// totals instead.
const std::string kTotals = "\n\nTotal Number of Files Listed: 5\n       Total Number of Bytes: 3443k\n";

// A block runs from the blank lines above the title to the last entry, so the same string serves
// in the report and, after another header, in a FILES.BBS list.
const std::string kUpBlock = kUpTitle + kRule + kAbc + kReadme + kGone;
const std::string kPicsBlock = kPicsTitle + kRule + kSunset;
// The CD-ROM block appears in the report alone: no case expects a list file for this directory.
const std::string kCdBlock = kCdTitle + kCdMark + kRule + kDoom;
// The report of a run without switches. Cases whose switches must not affect the listing compare
// against this very string.
const std::string kReport = kHeader + kUpBlock + kPicsBlock + kCdBlock + kTotals;

// FILES.BBS headers.
const std::string kUpBbsHeader =
    "Vantrix v2.10 - A master file lister and more\n"
    "REPORT for Uploads\n"
    "\n"
    "File Listing for: Test BBS (555-0100)\n"
    "     Report date: November 14, 2023 at 22:13.20\n"
    " With your SysOp: The Sysop\n";
// Differs from the report's header in its first two lines: the title has no " - REPORT:" and the
// next line names the directory. Lists end after their last entry, without totals.
const std::string kPicsBbsHeader =
    "Vantrix v2.10 - A master file lister and more\n"
    "REPORT for Pictures\n"
    "\n"
    "File Listing for: Test BBS (555-0100)\n"
    "     Report date: November 14, 2023 at 22:13.20\n"
    " With your SysOp: The Sysop\n";

// The report with the normal colour table.
const std::string kColourReport =
    "Vantrix v2.10 - A master file lister and more - REPORT:\n\n" + C(3) + "File Listing for" + C(2) + ": " + C(1) +
    "Test BBS " + C(5) + "(" + C(6) + "555-0100" + C(5) + ")\n" + "     Report date: November 14, 2023 at 22:13.20\n" +
    " " + C(3) + "With your SysOp" + C(2) + ": " + C(1) + "The Sysop\n" +
    // Uploads
    "\n\n" + Sp(18) + C(3) + "\xC4\xC4\xCD\xCD\xB5" + C(1) + "Directory Name " + C(2) + ": " + C(5) + "Uploads " +
    C(0) + ": " + C(6) + "3 " + C(2) + "files" + C(3) + "\xC6\xCD\xCD\xC4\xC4\n" + kRule + C(5) + "ABC     .ZIP  " +
    C(7) + "117k   " + C(1) + "Sample" + Sp(53) + "\n" + C(5) + "README  .TXT  " + C(7) + "976k   " + C(1) +
    "Read me\tnow" + Sp(48) + "\n" + C(5) + "GONE    .ARJ  " + C(7) + "4k     " + C(1) + "Missing file" + Sp(47) +
    "\n" +
    // Pictures
    "\n\n" + Sp(18) + C(3) + "\xC4\xC4\xCD\xCD\xB5" + C(1) + "Directory Name " + C(2) + ": " + C(5) + "Pictures " +
    C(0) + ": " + C(6) + "1 " + C(2) + "files" + C(3) + "\xC6\xCD\xCD\xC4\xC4\n" + kRule + C(5) + "SUNSET  .GIF  " +
    C(7) + "3k     " + C(1) + "A sunset" + Sp(51) + "\n" +
    // Shareware CD
    "\n\n" + Sp(16) + C(3) + "\xC4\xC4\xCD\xCD\xB5" + C(1) + "Directory Name " + C(2) + ": " + C(5) + "Shareware CD " +
    C(0) + ": " + C(6) + "1 " + C(2) + "files" + C(3) + "\xC6\xCD\xCD\xC4\xC4\n" + Sp(34) + C(2) +
    "\xC4\xC4\xAF"
    "CD-ROM\xAE\xC4\xC4\n" +
    kRule + C(5) + "DOOM    .ZIP  " + C(7) + "2343k  " + C(1) + "Doom shareware" + Sp(45) + "\n" +
    // Totals
    "\n\n" + C(9) + "Total Number of Files Listed" + C(2) + ": " + C(1) + "5\n       " + C(9) +
    "Total Number of Bytes" + C(2) + ": " + C(1) + "3443k\n";

// ---- Log pieces.
const std::string kOpened = "\n[Vantrix v2.10 log file opened: <time>]\n";
// Holds for the default name and a new file only; the cases for /O and /+ write this line
// themselves.
const std::string kOpening = "   Opening VANTRIX.LST in create mode.\n";
// The count stays 3 when a switch leaves directories out, as in IgnoreCdrom and OneDataFile; what
// is skipped shows by its absent "Processing" line.
const std::string kDirs = "   Number of directories is: 3\n";
// The log names a directory by its data file, UPLOADS, where the report uses the title, Uploads.
const std::string kProcUp =
    "\xF9\xF9\xF9"
    "Processing: UPLOADS\n";
const std::string kProcPics =
    "\xF9\xF9\xF9"
    "Processing: PICS\n";
const std::string kProcCd =
    "\xF9\xF9\xF9"
    "Processing: CDROM\n";
// Counts the directory's records and not the entries listed: the age limit drops GONE.ARJ and a
// key can stop the run early, yet the log still says 3.
const std::string kFiles3 = "    Number of files: 3\n";
const std::string kFiles1 = "    Number of files: 1\n";
// The log of a full pass without list files or errors, in the order the report has its blocks. A
// switch that logs something between these lines needs the sequence written out.
const std::string kPass = kDirs + kProcUp + kFiles3 + kProcPics + kFiles1 + kProcCd + kFiles1;
// The closing line of a run that ends normally. A failed run closes with "(error)" instead, as
// ChainModeWithoutChainFile shows.
const std::string kFinished = "[Log file closed (finished): <time>]\n";
// The totals are those of kTotals, followed by the closing line. kEarlyEnd below leaves the
// closing line off, so its users add the one that fits.
const std::string kEnd = "\n 5 files processed -- 3443k bytes\nTotal time to run: 0 min., 0 sec.\n" + kFinished;
// The end of a run that stopped before the directory pass.
const std::string kEarlyEnd = "\n 0 files processed -- 0k bytes\nTotal time to run: 0 min., 1 sec.\n";
// The same text as ColourLines("0123456789"). Each entry puts the colour code in front of a sample
// X. The literals are split after \x03 and \xAF because the digit or the C that follows would be
// taken into the hex escape.
const std::string kNormalColours =
    "   The WWIV colors being used session are:\n"
    "\xAF\xAF\xAF"
    "Color 0 is this: \x03"
    "0X\n"
    "\xAF\xAF\xAF"
    "Color 1 is this: \x03"
    "1X\n"
    "\xAF\xAF\xAF"
    "Color 2 is this: \x03"
    "2X\n"
    "\xAF\xAF\xAF"
    "Color 3 is this: \x03"
    "3X\n"
    "\xAF\xAF\xAF"
    "Color 4 is this: \x03"
    "4X\n"
    "\xAF\xAF\xAF"
    "Color 5 is this: \x03"
    "5X\n"
    "\xAF\xAF\xAF"
    "Color 6 is this: \x03"
    "6X\n"
    "\xAF\xAF\xAF"
    "Color 7 is this: \x03"
    "7X\n"
    "\xAF\xAF\xAF"
    "Color 8 is this: \x03"
    "8X\n"
    "\xAF\xAF\xAF"
    "Color 9 is this: \x03"
    "9X\n";
// The log's list of the colour table whose codes are `codes`.
std::string ColourLines(const std::string& codes) {
  // The heading belongs to the result, so the text can directly follow the log line that names the
  // colour file.
  std::string s = "   The WWIV colors being used session are:\n";
  // There are ten colours whatever the length of the argument, so `codes` must hold at least ten
  // characters. With "abcdefghij", k = 2 gives "Color 2 is this: ", the \x03 marker, then "cX".
  for (size_t k = 0; k < 10; ++k)
    s += "\xAF\xAF\xAF" "Color " + std::to_string(k) + " is this: \x03" + codes[k] + "X\n";
  // The text has LF line ends like the other log pieces; the test converts the joined log once.
  return s;
}

// A report in the normal colours with colour code k replaced by codes[k].
std::string Recoloured(const std::string& report, const std::string& codes) {
  // Works on a copy, so the shared kColourReport stays as it is for the other cases.
  std::string s = report;
  // The character after a \x03 marker is used as an index, so it must be a digit, and `codes`
  // needs a character for each digit used. With "abcdefghij" a marker followed by 5 becomes a
  // marker followed by f. Testing i + 1 against the size keeps the access inside the string and
  // also holds for an empty one.
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == '\x03') s[i + 1] = codes[static_cast<size_t>(s[i + 1] - '0')];
  // Only the codes change and the length does not, so the layout of the report is untouched.
  return s;
}

// The 20 lines the editor saves as defaults. The first is the revision date that SettingsReport
// shows in the log, then come the two default file names and, in decimal, the COM base addresses:
// 1016 is 0x3f8, 760 is 0x2f8 and 1000 is 0x3e8.
const std::string kDefaultIni =
    "1030\n0\nVANTRIX.INC\nVANTRIX.LST\n1\n1016\n760\n1000\n744\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n";
// The editor started with no input quits as its "-" command does; with no settings file it saves.
const std::string kEditorOpened = "\n[VTXconfig v1.10 log opened: <time>]\n";
// Kept apart from the closing line because a further line can stand between them: the memory line
// with DEBUG.XXX present, or the save notice.
const std::string kEditorQuit = "\xFA\xF9> (-) Quit without saving INI information.\n";
// The editor writes its own opening and closing lines into the same log, in the middle of the
// lister's text.
const std::string kEditorBlock = kEditorOpened + kEditorQuit + kFinished;
// For runs in which the lister starts the editor by itself because VANTRIX.INI is missing, old or
// wrongly sized. The notice goes with the rewritten settings file that these cases expect in
// `written`.
const std::string kEditorSavingBlock = kEditorOpened + kEditorQuit + "\xFA\xF9>     File being force-saved.\n" + kFinished;

// One run and everything it may leave behind. The cases are filled in by position, so a new field
// belongs at the end with a default, as `env` has; elsewhere it would shift the values of the
// cases.
struct SwitchCase {
  // Becomes part of the test's name in GoogleTest, so it must be unique in the table and made of
  // letters and digits, without spaces or dashes.
  std::string name;
  // Passed in this order, which matters: switches act one after another, so a second /W undoes the
  // first.
  std::vector<std::string> args;
  // Called on the fixture in memory before it is written to disk. An empty function, given as {},
  // leaves the small fixture unchanged.
  std::function<void(minibbs::Bbs&)> setup;  // changes to the small fixture, if any
  // Exit status of the program; 0 also for runs that end early, such as /? or /A!.
  int status;
  // Keys are paths relative to the run's directory with forward slashes, although the log shows
  // backslashes. The log itself is not listed here, since it has its own field. A file that is
  // left out makes the case fail as surely as one that is wrong.
  std::map<std::string, std::string> written;   // every file the run adds or changes (LF text)
  // Times stand as <time> and memory figures as <n>, because they are compared after those values
  // have been replaced.
  std::string log;                              // the whole log (LF text)
  std::map<std::string, std::string> env = {};  // for the run, on top of the harness's
};

// Builds the table of cases. The values in braces follow the field order of SwitchCase: name,
// arguments, setup, status, files written, log and, where needed, the environment. The totals in
// each case are worked out from the entries it lists, so a change to the small fixture reaches
// many of them.
std::vector<SwitchCase> Cases() {
  std::vector<SwitchCase> c;
  // The baseline: one report and a log without any switch line between the opening of the log and
  // the opening of the report.
  c.push_back({"NoSwitches", {}, {}, 0, {{"VANTRIX.LST", kReport}}, kOpened + kOpening + kPass + kEnd});

  // GONE.ARJ is not on disk, so /X shows it as N/A and takes its 4k off the total, 3443 - 4 =
  // 3439, while the file count stays 5. /FF names the lists FILES.BBS. The error line follows the
  // file count because files are looked up while the directory is being listed.
  c.push_back(
      {"ExtendedFilesBbsExistenceHighAscii",
       {"/E", "/FF", "/X", "/H"},
       {},
       0,
       {{"VANTRIX.LST", kHeader + kUpTitle + kRule + kAbc + kReadmeStripped + kReadmeExt + kGoneMissing + kPicsBlock +
                            kCdBlock + "\n\nTotal Number of Files Listed: 5\n       Total Number of Bytes: 3439k\n"},
        {"FILES/UP/FILES.BBS", kUpBbsHeader + kUpTitle + kRule + kAbc + kReadmeStripped + kReadmeExt + kGoneMissing},
        {"FILES/PICS/FILES.BBS", kPicsBbsHeader + kPicsBlock}},
       kOpened +
           "/E toggle (Include extended descriptions)\n"
           "/F toggle (Creating FILES.BBS type files.)\n"
           "   Using FILES.BBS for file names.\n"
           "/X toggle (Check for physical file existence)\n"
           "/H toggle (Stripping high ASCII)\n" +
           kOpening + kDirs + kProcUp + ">>> Creating FILES\\UP\\FILES.BBS (FILES.BBS)\n" + kFiles3 +
           "ERR: Vantrix could not locate FILES\\UP\\GONE.ARJ!\n" + kProcPics +
           ">>> Creating FILES\\PICS\\FILES.BBS (FILES.BBS)\n" + kFiles1 + kProcCd + kFiles1 +
           "\n 5 files processed -- 3439k bytes\nTotal time to run: 0 min., 0 sec.\n" + kFinished});

  // /F without a name calls each list after its data file, hence UPLOADS.BBS and PICS.BBS. The
  // lists carry the same /V, /M and /G lines as the report, but the log keeps the words
  // "(FILES.BBS)" whatever the list is called.
  c.push_back(
      {"VerboseLongFormGifDataFileLists",
       {"/V", "/M", "/G", "/F"},
       {},
       0,
       {{"VANTRIX.LST", kHeader + kUpTitle + kUpVerbose + kRule + kAbc + kAbcLong + kReadme + kReadmeLong + kGone +
                            kGoneLong + kPicsTitle + kPicsVerbose + kRule + kSunset + kSunsetLong + kSunsetGif +
                            kCdTitle + kCdMark + kCdVerbose + kRule + kDoom + kDoomLong + kTotals},
        {"FILES/UP/UPLOADS.BBS",
         kUpBbsHeader + kUpTitle + kUpVerbose + kRule + kAbc + kAbcLong + kReadme + kReadmeLong + kGone + kGoneLong},
        {"FILES/PICS/PICS.BBS",
         kPicsBbsHeader + kPicsTitle + kPicsVerbose + kRule + kSunset + kSunsetLong + kSunsetGif}},
       kOpened +
           "/V toggle (Include long directory information)\n"
           "/M toggle (Include long form file information)\n"
           "/G toggle (Get GIF size and color)\n"
           "/F toggle (Creating FILES.BBS type files.)\n"
           "   Using DATA file for files' names.\n" +
           kOpening + kDirs + kProcUp + ">>> Creating FILES\\UP\\UPLOADS.BBS (FILES.BBS)\n" + kFiles3 + kProcPics +
           ">>> Creating FILES\\PICS\\PICS.BBS (FILES.BBS)\n" + kFiles1 + kProcCd + kFiles1 + kEnd});

  // The colour codes follow the flag's final value: a /W that turns them off leaves none.
  c.push_back({"ColoursOnThenOff",
               {"/W", "/W"},
               {},
               0,
               {{"VANTRIX.LST", kReport}},
               kOpened + "/W toggle (Use WWIV color codes)\n   Using normal colors.\n" + kNormalColours +
                   "/W toggle (Do not use WWIV color codes)\n" + kOpening + kPass + kEnd});

  // The colour table is logged when the switch is read, before the second /W is seen, so it
  // appears although the report ends up without colours. The file name given in lower case is
  // logged in upper case.
  c.push_back({"ColourFileThenOff",
               {"/Wcolors.txt", "/W"},
               [](minibbs::Bbs& b) { b.files["COLORS.TXT"] = "abcdefghij\r\n"; },
               0,
               {{"VANTRIX.LST", kReport}},
               kOpened + "/W toggle (Use WWIV color codes)\n   Using COLORS.TXT custom color file.\n" +
                   ColourLines("abcdefghij") + "/W toggle (Do not use WWIV color codes)\n" + kOpening + kPass + kEnd});

  // The settings' colour codes need no /W: the normal colours.
  c.push_back({"SettingsColours",
               {},
               [](minibbs::Bbs& b) { b.ini.WWIV = 1; },
               0,
               {{"VANTRIX.LST", kColourReport}},
               kOpened + kOpening + kPass + kEnd});

  // Turned off and on again with a colour file: the file's colours.
  c.push_back({"SettingsColoursOffThenColourFile",
               {"/W", "/Wcolors.txt"},
               [](minibbs::Bbs& b) {
                 b.ini.WWIV = 1;
                 // Ten letters, one for each colour code, so a code left at its normal digit would
                 // show up in the report.
                 b.files["COLORS.TXT"] = "abcdefghij\r\n";
               },
               0,
               {{"VANTRIX.LST", Recoloured(kColourReport, "abcdefghij")}},
               kOpened + "/W toggle (Do not use WWIV color codes)\n/W toggle (Use WWIV color codes)\n"
                         "   Using COLORS.TXT custom color file.\n" +
                   ColourLines("abcdefghij") + kOpening + kPass + kEnd});

  // Quiet mode adds its own log line but changes nothing in the report: the result is the full
  // coloured listing.
  c.push_back({"NormalColoursQuiet",
               {"/W", "/Q"},
               {},
               0,
               {{"VANTRIX.LST", kColourReport}},
               kOpened + "/W toggle (Use WWIV color codes)\n   Using normal colors.\n" + kNormalColours +
                   "/Q toggle (No screen updating)\n" + kOpening + kPass + kEnd});

  // A colour file holding the ten digits gives the normal table; its lists carry no colour codes.
  c.push_back({"ColourFileSharingFilesBbs",
               {"/Wcolors.txt", "/2", "/FF"},
               [](minibbs::Bbs& b) { b.files["COLORS.TXT"] = "0123456789\r\n"; },
               0,
               {{"VANTRIX.LST", kColourReport},
                {"FILES/UP/FILES.BBS", kUpBbsHeader + kUpBlock},
                {"FILES/PICS/FILES.BBS", kPicsBbsHeader + kPicsBlock}},
               kOpened + "/W toggle (Use WWIV color codes)\n   Using COLORS.TXT custom color file.\n" + kNormalColours +
                   "/2 toggle (Enable file sharing)\n"
                   "/F toggle (Creating FILES.BBS type files.)\n"
                   "   Using FILES.BBS for file names.\n"
                   "   File sharing has been successfully implemented.\n"
                   "   Multitasker being used is: NO MULTITASKER\n" +
                   kOpening + kDirs + kProcUp + ">>> Creating FILES\\UP\\FILES.BBS (FILES.BBS)\n" + kFiles3 +
                   kProcPics + ">>> Creating FILES\\PICS\\FILES.BBS (FILES.BBS)\n" + kFiles1 + kProcCd + kFiles1 +
                   kEnd});

  // /Z takes the size on disk where it finds one. README goes from 976k to 2k and SUNSET from 3k
  // to 0k; GONE.ARJ is missing and keeps its recorded 4k, and DOOM on the CD-ROM keeps 2343k. The
  // total is 117 + 2 + 4 + 0 + 2343 = 2466. The missing file is reported even without /X.
  c.push_back(
      {"NamedListsRealSizes",
       {"/FLIST.TXT", "/Z"},
       {},
       0,
       {{"VANTRIX.LST", kHeader + kUpTitle + kRule + kAbc + kReadmeReal + kGone + kPicsTitle + kRule + kSunsetReal +
                            kCdBlock + "\n\nTotal Number of Files Listed: 5\n       Total Number of Bytes: 2466k\n"},
        {"FILES/UP/LIST.TXT", kUpBbsHeader + kUpTitle + kRule + kAbc + kReadmeReal + kGone},
        {"FILES/PICS/LIST.TXT", kPicsBbsHeader + kPicsTitle + kRule + kSunsetReal}},
       kOpened +
           "/F toggle (Creating FILES.BBS type files.)\n"
           "   Using LIST.TXT for file names.\n"
           "/Z toggle (Use file's DOS size.)\n" +
           kOpening + kDirs + kProcUp + ">>> Creating FILES\\UP\\LIST.TXT (FILES.BBS)\n" + kFiles3 +
           "ERR: Vantrix could not locate FILES\\UP\\GONE.ARJ!\n" + kProcPics +
           ">>> Creating FILES\\PICS\\LIST.TXT (FILES.BBS)\n" + kFiles1 + kProcCd + kFiles1 +
           "\n 5 files processed -- 2466k bytes\nTotal time to run: 0 min., 0 sec.\n" + kFinished});

  // Drive F holds both hard-disk directories: no lists, no real sizes, no existence checks.
  c.push_back({"CdromDrivesByLetter",
               {"/RF", "/F", "/X", "/Z"},
               {},
               0,
               {{"VANTRIX.LST", kHeader + kUpTitle + kCdMark + kRule + kAbc + kReadme + kGone + kPicsTitle + kCdMark +
                                    kRule + kSunset + kCdBlock + kTotals}},
               kOpened +
                   "/R switch (specify CD-ROM drives)\n"
                   "   Setting up for 1 manually specified CD-ROM drive.\n"
                   "***Marking drive F as CD-ROM.\n"
                   "/F toggle (Creating FILES.BBS type files.)\n"
                   "   Using DATA file for files' names.\n"
                   "/X toggle (Check for physical file existence)\n"
                   "/Z toggle (Use file's DOS size.)\n" +
                   kOpening + kPass + kEnd});

  // The CD-ROM's file leaves both totals: 5 - 1 = 4 files and 3443 - 2343 = 1100k.
  c.push_back({"IgnoreCdrom",
               {"/!"},
               {},
               0,
               {{"VANTRIX.LST", kHeader + kUpBlock + kPicsBlock +
                                    "\n\nTotal Number of Files Listed: 4\n       Total Number of Bytes: 1100k\n"}},
               kOpened + "/! switch (Ignore listing CD-ROM directories).\n" + kOpening + kDirs + kProcUp + kFiles3 +
                   kProcPics + kFiles1 + "\n 4 files processed -- 1100k bytes\nTotal time to run: 0 min., 0 sec.\n" +
                   kFinished});

  // /N alone: 14 days; GONE.ARJ is 20 days old.
  c.push_back({"AgeLimitDefault",
               {"/N", "/FF"},
               {},
               0,
               {{"VANTRIX.LST", kHeader + "\nListing files 14 days old and NEWER!\n" + kUpTitle + kRule + kAbc +
                                    kReadme + kPicsBlock + kCdBlock +
                                    "\n\nTotal Number of Files Listed: 4\n       Total Number of Bytes: 3439k\n"
                                    "Listing Files 14 days and newer.\n"},
                {"FILES/UP/FILES.BBS",
                 kUpBbsHeader + "\nListing files 14 days old and NEWER!\n" + kUpTitle + kRule + kAbc + kReadme},
                {"FILES/PICS/FILES.BBS", kPicsBbsHeader + "\nListing files 14 days old and NEWER!\n" + kPicsBlock}},
               kOpened +
                   "/N switch (Limit file report by date)\n"
                   "   Using 14 for newest file cutoff date\n"
                   "/F toggle (Creating FILES.BBS type files.)\n"
                   "   Using FILES.BBS for file names.\n" +
                   kOpening + kDirs + kProcUp + ">>> Creating FILES\\UP\\FILES.BBS (FILES.BBS)\n" + kFiles3 +
                   kProcPics + ">>> Creating FILES\\PICS\\FILES.BBS (FILES.BBS)\n" + kFiles1 + kProcCd + kFiles1 +
                   "\n 4 files processed -- 3439k bytes\nTotal time to run: 0 min., 0 sec.\n" + kFinished});

  // The * is spread into question marks up to the eight characters of a name, and the extension is
  // put in upper case. ABC.ZIP and DOOM.ZIP match: 117 + 2343 = 2460k. Pictures has no match but
  // keeps its title and rule, and the log still gives its file count.
  c.push_back({"FileMask",
               {"/K*.zip"},
               {},
               0,
               {{"VANTRIX.LST", kHeader + kUpTitle + kRule + kAbc + kPicsTitle + kRule + kCdBlock +
                                    "\n\nTotal Number of Files Listed: 2\n       Total Number of Bytes: 2460k\n"}},
               kOpened + "/K switch (Use file mask: ????????.ZIP)\n" + kOpening + kPass +
                   "\n 2 files processed -- 2460k bytes\nTotal time to run: 0 min., 0 sec.\n" + kFinished});

  // The level must be above 15, which leaves out Uploads with 10 and the CD-ROM with 0; Pictures
  // has 20. Its DAR of C also meets /DAC. A directory left out has no title in the report and no
  // line in the log.
  c.push_back({"SecurityLevelAndAccessLetter",
               {"/DS15", "/DAC"},
               {},
               0,
               {{"VANTRIX.LST",
                 kHeader + kPicsBlock + "\n\nTotal Number of Files Listed: 1\n       Total Number of Bytes: 3k\n"}},
               kOpened +
                   "/DS switch (DSL/DAR checking)\n"
                   "   Including directories with DSL > 15\n"
                   "/DA switch (DSL/DAR checking)\n"
                   "   Including directories with DAR C\n" +
                   kOpening + kDirs + kProcPics + kFiles1 +
                   "\n 1 files processed -- 3k bytes\nTotal time to run: 0 min., 0 sec.\n" + kFinished});

  // With the colon, /I takes the name of a data file and not of an inclusion file. The name is put
  // in upper case before it is matched.
  c.push_back({"OneDataFile",
               {"/I:pics"},
               {},
               0,
               {{"VANTRIX.LST",
                 kHeader + kPicsBlock + "\n\nTotal Number of Files Listed: 1\n       Total Number of Bytes: 3k\n"}},
               kOpened + "/I: switch (use datafile)\n   Using PICS as data file to process.\n" + kOpening + kDirs +
                   kProcPics + kFiles1 + "\n 1 files processed -- 3k bytes\nTotal time to run: 0 min., 0 sec.\n" +
                   kFinished});

  // A name without an extension gets .INC, so /IMYDIRS reads MYDIRS.INC. Only the directory named
  // there is listed.
  c.push_back({"OtherInclusionFile",
               {"/IMYDIRS"},
               [](minibbs::Bbs& b) { b.files["MYDIRS.INC"] = "CDROM\r\n"; },
               0,
               {{"VANTRIX.LST",
                 kHeader + kCdBlock + "\n\nTotal Number of Files Listed: 1\n       Total Number of Bytes: 2343k\n"}},
               kOpened + "/I switch (Use other inclusion file)\n   Using MYDIRS.INC for inclusion file name.\n" +
                   kOpening + kDirs + kProcCd + kFiles1 +
                   "\n 1 files processed -- 2343k bytes\nTotal time to run: 0 min., 0 sec.\n" + kFinished});

  // /A with a name builds it from DIRS.DAT and lists its directories (VANTRIX.INC names only PICS).
  c.push_back({"BuildAndUseInclusionFile",
               {"/ANEW.INC"},
               [](minibbs::Bbs& b) { b.inc = std::vector<std::string>{"PICS"}; },
               0,
               {{"VANTRIX.LST", kReport}, {"NEW.INC", "UPLOADS\nPICS\nCDROM\n"}},
               kOpened + "/A (Created new inclusion file called NEW.INC)\n" + kOpening + kPass + kEnd});

  // /A! builds VANTRIX.INC and ends before the later switches.
  c.push_back({"BuildInclusionFileOnly",
               {"/A!", "/E"},
               [](minibbs::Bbs& b) { b.inc = std::vector<std::string>{"PICS"}; },
               0,
               {{"VANTRIX.INC", "UPLOADS\nPICS\nCDROM\n"}},
               kOpened + "/A! (Created new inclusion file called VANTRIX.INC)\n" + kEarlyEnd + kFinished});

  // The old text stays in front and the new blocks follow it without a second header. The report
  // gets a notice in place of the totals, and that notice has no line end; the log still gives the
  // totals of this run.
  c.push_back(
      {"AppendToOldReport",
       {"/+"},
       [](minibbs::Bbs& b) { b.files["VANTRIX.LST"] = "Old report\r\n"; },
       0,
       {{"VANTRIX.LST", "Old report\n" + kUpBlock + kPicsBlock + kCdBlock +
                            "\n/+ APPEND SWITCH used -- no total information available!"}},
       kOpened + "/+ switch (Append this file to last one)\n   Opening VANTRIX.LST in append mode.\n" + kPass + kEnd});

  // VANTRIX.LST is not expected here, so the case also fails if the report goes to the default
  // name as well.
  c.push_back({"OtherReportFile",
               {"/Oreport.txt"},
               {},
               0,
               {{"REPORT.TXT", kReport}},
               kOpened + "/O switch (Use {different} output file)\n   Using REPORT.TXT for output file name.\n" +
                   "   Opening REPORT.TXT in create mode.\n" + kPass + kEnd});

  // Names as long as their fields are taken whole: 80 characters for the report, 12 for the lists.
  const std::string report80 = std::string(76, 'R') + ".LST";
  // 76 + 4 = 80 and 8 + 1 + 3 = 12. One character more is refused: OutputNameTooLong has 77 + 4 =
  // 81 and ListNameTooLong has 13.
  c.push_back({"NamesAsLongAsTheirFields",
               {"/O" + report80, "/FABCDEFGH.TXT"},
               {},
               0,
               {{report80, kReport},
                {"FILES/UP/ABCDEFGH.TXT", kUpBbsHeader + kUpBlock},
                {"FILES/PICS/ABCDEFGH.TXT", kPicsBbsHeader + kPicsBlock}},
               kOpened + "/O switch (Use {different} output file)\n   Using " + report80 +
                   " for output file name.\n/F toggle (Creating FILES.BBS type files.)\n"
                   "   Using ABCDEFGH.TXT for file names.\n   Opening " +
                   report80 + " in create mode.\n" + kDirs + kProcUp +
                   ">>> Creating FILES\\UP\\ABCDEFGH.TXT (FILES.BBS)\n" + kFiles3 + kProcPics +
                   ">>> Creating FILES\\PICS\\ABCDEFGH.TXT (FILES.BBS)\n" + kFiles1 + kProcCd + kFiles1 + kEnd});

  // /L acts once however often it is given; /* writes nothing while the log is off.
  c.push_back({"LogDisabled",
               {"/L", "/LX", "/*"},
               {},
               0,
               {{"VANTRIX.LST", kReport}},
               kOpened + "[Log file disabled: <time>]\n"});

  // The settings turn the log off, and /L flips that setting, so the run is logged in full. The
  // switch leaves no line of its own.
  c.push_back({"LogEnabledBySwitch",
               {"/L"},
               [](minibbs::Bbs& b) { b.ini.OkLogEntry = 0; },
               0,
               {{"VANTRIX.LST", kReport}},
               kOpened + kOpening + kPass + kEnd});

  // Each line shows a setting as the file holds it. The listing then follows the same values,
  // which is why the GIF line appears without /G.
  c.push_back({"SettingsReport",
               {"/*"},
               [](minibbs::Bbs& b) {
                 // Shown the other way round in the log: quiet on reads as screen updating OFF.
                 b.ini.Quiet = 1;
                 b.ini.GIFresolution = 6;  // any nonzero value is on: the GIF line appears
                 // The index counts from 0, so this is COM4. A zero address is written as a plain
                 // 0, without the 0x of the others.
                 b.ini.COM[3] = 0;
               },
               0,
               {{"VANTRIX.LST", kHeader + kUpBlock + kPicsBlock + kSunsetGif + kCdBlock + kTotals}},
               kOpened +
                   "/* switch (Display VANTRIX.INI entries in log file)\n"
                   "\n"
                   "(!) VANTRIX.INI revision date: 1030\n"
                   "(!) Default inclusion file   : VANTRIX.INC\n"
                   "(!) Default output file      : VANTRIX.LST\n"
                   "(!) COM1 base address        : 0x3f8\n"
                   "(!) COM2 base address        : 0x2f8\n"
                   "(!) COM3 base address        : 0x3e8\n"
                   "(!) COM4 base address        : 0\n"
                   "(!) Log file entries are     : ON\n"
                   "(!) Screen updating is       : OFF\n"
                   "(!) File sharing is          : OFF\n"
                   "(!) FILES.BBS creation is    : OFF\n"
                   "(!) Directory information is : OFF\n"
                   "(!) Strip high/low ASCII is  : OFF\n"
                   "(!) Include WWIV color codes : OFF\n"
                   "(!) Extended descriptions are: OFF\n"
                   "(!) Long file information is : OFF\n"
                   "(!) Check DOS file existance : OFF\n"
                   "(!) Check DOS file size      : OFF\n"
                   "(!) Include GIF resolutions  : ON\n"
                   "\n" +
                   kOpening + kPass + kEnd});

  // The memory line comes after the totals and before the closing line, so kEnd, which holds both,
  // cannot be used here.
  c.push_back({"DebugSwitch",
               {"/DEBUG"},
               {},
               0,
               {{"VANTRIX.LST", kReport}},
               kOpened + "/DEBUG -- Turning DEBUG information ON.\n" + kOpening + kPass +
                   "\n 5 files processed -- 3443k bytes\nTotal time to run: 0 min., 0 sec.\n"
                   "DEBUG: Memory left @ end: <n>k (FCL) <n>k (CL)\n" +
                   kFinished});

  // With /C as the sole argument there is no listing and no file is written. The lister's log is
  // opened a second time once the editor has ended, which puts the editor's block between two
  // opening lines.
  c.push_back({"EditorAlone",
               {"/C"},
               {},
               0,
               {},
               kOpened + "/C switch (Execute VTXCFG.EXE)\n" + kEditorBlock + kOpened + kEarlyEnd + kFinished});

  // With DEBUG.XXX: memory lines at every opening and at the end. The editor's command line is not
  // logged: the log is closed while the editor runs.
  c.push_back({"EditorThenListingWithDebugMarker",
               {"/C", "/E"},
               [](minibbs::Bbs& b) { b.files["DEBUG.XXX"] = ""; },
               0,
               {{"VANTRIX.LST",
                 kHeader + kUpTitle + kRule + kAbc + kReadme + kReadmeExt + kGone + kPicsBlock + kCdBlock + kTotals}},
               kOpened + "DEBUG: Memory left @ start: <n>k (FCL) <n>k (CL)\n/C switch (Execute VTXCFG.EXE)\n" +
                   kEditorOpened + kEditorQuit + "DEBUG: Memory left @ end: <n>k (FCL) <n>k (CL)\n" +
                   kFinished + kOpened + "DEBUG: Memory left @ start: <n>k (FCL) <n>k (CL)\n" +
                   "/E toggle (Include extended descriptions)\n" + kOpening + kPass +
                   "\n 5 files processed -- 3443k bytes\nTotal time to run: 0 min., 0 sec.\n"
                   "DEBUG: Memory left @ end: <n>k (FCL) <n>k (CL)\n" +
                   kFinished});

  // /? ends the run before /C acts.
  c.push_back({"Help", {"/?", "/C"}, {}, 0, {}, kOpened + "/? switch (View online help)\n" + kEarlyEnd + kFinished});

  // Exit status 3 is the number given in the "Reason #3" line. The run stops before the report is
  // opened, so nothing is written, and the log is closed with "(error)".
  c.push_back({"ChainModeWithoutChainFile",
               {"/."},
               {},
               3,
               {},
               kOpened + "*>*>*> VANTRIX is executing from WWIV (Node 0 -- CHAIN.TXT)! <*<*<*\n" +
                   "ERR: Vantrix could not locate CHAIN.TXT!\n" + kEarlyEnd +
                   "!!! Shutting down: Reason #3 - Cannot find CHAIN.TXT\n[Log file closed (error): <time>]\n"});

  // The chain file names COM2, which cannot be reached: the modem check fails and the run stays
  // local. The caller's name is cut to 30 characters.
  c.push_back({"ChainModeStaysLocal",
               {"/.2"},
               [](minibbs::Bbs& b) {
                 // The second line is the caller's name, 33 characters long. The log shows the
                 // first 30, which cuts WOODS to WO.
                 std::string chain = "1\r\nJOE CALLER OF THE FAR NORTH WOODS\r\n";
                 for (int line = 2; line < 20; ++line) chain += line == 13 ? "1\r\n" : "0\r\n";
                 // The 21st line names the port, the one that VANTRIX_COM2 points to a path that
                 // does not exist. The node number of /.2 becomes the three-digit extension of the
                 // file name.
                 b.files["CHAIN.002"] = chain + "2\r\n";
               },
               0,
               {{"VANTRIX.LST", kReport}},
               kOpened + "*>*>*> VANTRIX is executing from WWIV (Node 2 -- CHAIN.002)! <*<*<*\n" +
                   "       User executing program: JOE CALLER OF THE FAR NORTH WO\n" +
                   "ERR: Cannot open COM2 line /nonexistent/ttyS1 (No such file or directory)\n" +
                   ">*>*>* ERR: Modem port (COM2) is not being used. *<*<*<\n" + kOpening + kPass + kEnd,
               {{"VANTRIX_COM2", "/nonexistent/ttyS1"}}});

  // Appending under an age limit: the day-count line joins the append notice.
  c.push_back({"AppendWithAgeLimit",
               {"/+", "/N"},
               [](minibbs::Bbs& b) { b.files["VANTRIX.LST"] = "Old report\r\n"; },
               0,
               {{"VANTRIX.LST", "Old report\n" + kUpTitle + kRule + kAbc + kReadme + kPicsBlock + kCdBlock +
                                    "\n/+ APPEND SWITCH used -- no total information available!"
                                    "Listing Files 14 days and newer.\n"}},
               kOpened +
                   "/+ switch (Append this file to last one)\n"
                   "/N switch (Limit file report by date)\n"
                   "   Using 14 for newest file cutoff date\n"
                   "   Opening VANTRIX.LST in append mode.\n" +
                   kPass + "\n 4 files processed -- 3439k bytes\nTotal time to run: 0 min., 0 sec.\n" + kFinished});

  // A name that has an extension keeps it. The file names the directories in reverse, yet the
  // expected report is the usual one: the order comes from the directories themselves and not from
  // the inclusion file.
  c.push_back({"InclusionFileWithExtension",
               {"/IMY.LST"},
               [](minibbs::Bbs& b) { b.files["MY.LST"] = "CDROM\r\nPICS\r\nUPLOADS\r\n"; },
               0,
               {{"VANTRIX.LST", kReport}},
               kOpened + "/I switch (Use other inclusion file)\n   Using MY.LST for inclusion file name.\n" + kOpening +
                   kPass + kEnd});

  // A missing, old or wrongly sized settings file is replaced by the editor's defaults before the
  // run reads it (so the lists asked for by the old file are not made).
  c.push_back({"SettingsMissing",
               {},
               [](minibbs::Bbs& b) { b.write_ini = false; },
               0,
               {{"VANTRIX.LST", kReport}, {"VANTRIX.INI", kDefaultIni}},
               kOpened + "ERR: Vantrix could not locate VANTRIX.INI!\n" +
                   "\xFA\xF9> VANTRIX.INI is missing -- auto-executing VTXCFG program.\n" + kEditorSavingBlock + kOpened +
                   kOpening + kPass + kEnd});
  // The settings file is checked before the run uses it, so the editor's defaults are what the
  // listing follows.
  c.push_back({"SettingsOld",
               {},
               [](minibbs::Bbs& b) {
                 // One below the revision date of 1030 in kDefaultIni, which is enough for the
                 // file to count as old.
                 b.ini.RevisionDate = 1029;
                 // Shows that the old file was not used: were this value read, lists would appear
                 // among the files written.
                 b.ini.FileBBS = 1;
               },
               0,
               {{"VANTRIX.LST", kReport}, {"VANTRIX.INI", kDefaultIni}},
               kOpened + "\xFA\xF9> VANTRIX.INI is old -- auto-executing VTXCFG program.\n" + kEditorSavingBlock + kOpened +
                   kOpening + kPass + kEnd});
  // The contents are valid settings; the length alone makes the lister replace the file.
  c.push_back({"SettingsWrongSize",
               {},
               [](minibbs::Bbs& b) {
                 // Must be set before IniText is called below, since that takes the settings as
                 // they are at that moment.
                 b.ini.FileBBS = 1;
                 // Keeps the fixture from writing its normal settings file, so that the text below
                 // is the one in place.
                 b.write_ini = false;
                 // One additional line end makes the file two bytes longer than the settings it
                 // holds.
                 b.files["VANTRIX.INI"] = bbswriter::IniText(b.ini) + "\r\n";
               },
               0,
               {{"VANTRIX.LST", kReport}, {"VANTRIX.INI", kDefaultIni}},
               kOpened + "\xFA\xF9> VANTRIX.INI is the wrong size -- auto-executing VTXCFG program.\n" + kEditorSavingBlock +
                   kOpened + kOpening + kPass + kEnd});

  // With the log off only debug lines are written, whatever else was asked.
  c.push_back({"LogDisabledDebugLinesStay",
               {"/L", "/DEBUG", "/*"},
               {},
               0,
               {{"VANTRIX.LST", kReport}},
               kOpened + "[Log file disabled: <time>]\nDEBUG: Memory left @ end: <n>k (FCL) <n>k (CL)\n"});

  // Every toggle turned off from a settings file that has them all on.
  c.push_back({"TogglesOff",
               {"/2", "/E", "/M", "/V", "/G", "/H", "/Q", "/W", "/X", "/Z", "/F"},
               [](minibbs::Bbs& b) {
                 // Eleven flags are set here and on the next line, one for each switch in the
                 // arguments. A flag that was forgotten would be turned on by its switch and
                 // change both the log and the report.
                 b.ini.Quiet = b.ini.Share = b.ini.FileBBS = b.ini.Verbatum = b.ini.HighASCII = b.ini.WWIV = 1;
                 b.ini.Extended = b.ini.LongForm = b.ini.Xistance = b.ini.GetRealSize = b.ini.GIFresolution = 1;
               },
               0,
               {{"VANTRIX.LST", kReport}},
               kOpened +
                   "/2 toggle (Disable file sharing)\n"
                   "/E toggle (Do not include extended descriptions)\n"
                   "/M toggle (Do not include long form file information)\n"
                   "/V toggle (Do not include long directory information)\n"
                   "/G toggle (Do not get GIF size and color)\n"
                   "/H toggle (Leaving high ASCII)\n"
                   "/Q toggle (Yes screen updating)\n"
                   "/W toggle (Do not use WWIV color codes)\n"
                   "/X toggle (Do not check for physical file existence)\n"
                   "/Z toggle (Use file's WWIV size.)\n"
                   "/F toggle (Turning off FILES.BBS type file creation)\n" +
                   kOpening + kPass + kEnd});
  return c;
}

// GoogleTest finds this function through the namespace of SwitchCase and uses it to print the
// parameter. Without it a case would be shown as a dump of its bytes.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

// Holds no state: each test makes its own directory and fixture, so the cases do not depend on
// their order.
class SwitchRun : public ::testing::TestWithParam<SwitchCase> {};

// Builds the fixture, runs the program once and compares the files, the log and the exit status
// with the case. The checks are EXPECTs, so one run reports all its differences.
TEST_P(SwitchRun, WritesExactlyTheseFiles) {
  const SwitchCase& sc = GetParam();
  e2e::TempDir dir;
  minibbs::Bbs bbs = minibbs::Small();
  // The setup has to come before Write, since it changes the fixture in memory and not on disk.
  // Calling an empty std::function would throw, hence the test.
  if (sc.setup) sc.setup(bbs);
  bbs.Write(dir.path());
  e2e::RunOptions options;
  options.args = sc.args;
  options.env = sc.env;
  minibbs::Outcome o = minibbs::RunIn(dir.path(), options);
  // The program's error output is attached because it may tell why the status differs.
  EXPECT_EQ(o.status, sc.status) << o.run.err;
  std::map<std::string, std::string> want;
  // The table holds LF text, and the conversion to CR LF is done here once for each file.
  for (const auto& [path, text] : sc.written) want[path] = Crlf(text);
  // The paths are compared first, apart from the contents, so that a file too many or too few is
  // reported by name. `want` is sorted by path, and `wrote` must come in the same order.
  std::vector<std::string> wrote, wanted;
  for (const auto& entry : o.written) wrote.push_back(entry.first);
  for (const auto& entry : want) wanted.push_back(entry.first);
  EXPECT_EQ(wrote, wanted);
  for (const auto& [path, text] : want) {
    auto got = o.written.find(path);
    // A path that was not written has already failed the comparison above, so its contents are
    // passed over.
    if (got != o.written.end()) {
      EXPECT_EQ(got->second, text) << path;
    }
  }
  // A run may add or change files but must not delete one of the fixture's.
  EXPECT_EQ(o.removed, std::vector<std::string>{});
  EXPECT_EQ(o.log, Crlf(sc.log));
  // This name must not be left behind, whichever way the run ended.
  EXPECT_FALSE(e2e::Exists(dir / "VANTRIX.$$$"));
}

// The case's name ends the test's name, so a single case can be chosen with a filter such as
// Cases/SwitchRun.WritesExactlyTheseFiles/NoSwitches.
INSTANTIATE_TEST_SUITE_P(Cases, SwitchRun, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SwitchCase>& i) { return i.param.name; });

// Switches that change nothing in the listing: their log lines, then the run as without them.
struct LogLineCase {
  // Also the end of the test's name, under the same rules as SwitchCase::name.
  std::string name;
  std::vector<std::string> args;
  // The lines expected between the opening of the log and the opening of the report, with LF ends.
  // Empty for switches that are passed over without a word.
  std::string lines;
};
// Needed besides the one for SwitchCase, because the printer is chosen by the parameter's type.
void PrintTo(const LogLineCase& c, std::ostream* os) { *os << c.name; }

// A separate fixture class, since a parameterised suite has one parameter type.
class SwitchLogLines : public ::testing::TestWithParam<LogLineCase> {};

// Proves that a switch is harmless by comparing with the same report and the same remaining log as
// a run without switches; only the lines of the case are added.
TEST_P(SwitchLogLines, LeaveTheListingAlone) {
  const LogLineCase& lc = GetParam();
  e2e::TempDir dir;
  minibbs::Small().Write(dir.path());
  minibbs::Outcome o = minibbs::RunIn(dir.path(), lc.args);
  EXPECT_EQ(o.status, 0);
  // Compares names and contents in one step, which works because just one file is expected. The
  // additional parentheses are needed: commas inside braces would otherwise split the macro's
  // arguments.
  EXPECT_EQ(o.written, (minibbs::Tree{{"VANTRIX.LST", Crlf(kReport)}}));
  EXPECT_EQ(o.log, Crlf(kOpened + lc.lines + kOpening + kPass + kEnd));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchLogLines,
    ::testing::Values(
        LogLineCase{"DarWithoutValue",
                    {"/DA"},
                    "/DA switch (DSL/DAR checking)\nERR: /DA was used, but no value was specified\n"},
        LogLineCase{"DslWithoutValue",
                    {"/DS"},
                    "/DS switch (DSL/DAR checking)\nERR: /DS was used, but no value was specified\n"},
        LogLineCase{"OtherDLetter",
                    {"/DX5"},
                    "/DX switch (DSL/DAR checking)\nERR: /DX was used.  Only /DSx and /DAx are valid\n"},
        LogLineCase{"NotQuiteDebug",
                    {"/DEBUGX"},
                    "/DE switch (DSL/DAR checking)\nERR: /DE was used.  Only /DSx and /DAx are valid\n"},
        LogLineCase{"OtherDLetterWithoutValue",
                    {"/DQ"},
                    "/DQ switch (DSL/DAR checking)\nERR: /DQ was used.  Only /DSx and /DAx are valid\n"},
        LogLineCase{"DAlone", {"/D"}, ""},
        LogLineCase{"DslZero", {"/DS0"}, "/DS switch (DSL/DAR checking)\n   Including directories with DSL > 0\n"},
        LogLineCase{"MaskAlone",
                    {"/K"},
                    "/K switch (Use file mask: ????????.??"
                    "?)\n"},
        LogLineCase{
            "AgeLimitZero", {"/N0"}, "/N switch (Limit file report by date)\n   Using 0 for newest file cutoff date\n"},
        LogLineCase{"NegativeDays", {"/N-5"}, "ERR: /N-5 was used, but a day count cannot be negative\n"},
        LogLineCase{"DrivesWithoutValue", {"/R"}, "ERR: /R was used, but no drive(s) were specified.\n"},
        LogLineCase{"ThreeDrives",
                    {"/RXYZ"},
                    "/R switch (specify CD-ROM drives)\n   Setting up for 3 manually specified CD-ROM drives.\n"
                    "***Marking drive X as CD-ROM.\n***Marking drive Y as CD-ROM.\n***Marking drive Z as CD-ROM.\n"},
        LogLineCase{"OneDrive",
                    {"/RX"},
                    "/R switch (specify CD-ROM drives)\n   Setting up for 1 manually specified CD-ROM drive.\n"
                    "***Marking drive X as CD-ROM.\n"},
        LogLineCase{"OutputWithoutName", {"/O"}, "/O switch (Used, but NO path was specified, using default)\n"},
        // A name longer than its field is refused whole; the run goes on with the name it had.
        LogLineCase{"OutputNameTooLong",
                    {"/O" + std::string(77, 'R') + ".LST"},
                    "ERR: /O file name is longer than 80 characters: " + std::string(77, 'R') + ".LST\n"},
        LogLineCase{"InclusionNameTooLongWithItsExtension",
                    {"/I" + std::string(77, 'N')},
                    "ERR: /I file name is longer than 80 characters: " + std::string(77, 'N') + ".INC\n"},
        LogLineCase{"ListNameTooLong",
                    {"/FABCDEFGHI.TXT"},
                    "ERR: /F file name is longer than 12 characters: ABCDEFGHI.TXT\n"},
        // Turning the lists off takes no name, so none is refused.
        LogLineCase{"ListsOffWithALongName",
                    {"/F", "/FABCDEFGHI.TXT"},
                    "/F toggle (Creating FILES.BBS type files.)\n   Using DATA file for files' names.\n"
                    "/F toggle (Turning off FILES.BBS type file creation)\n"},
        LogLineCase{"ElevenDrives",
                    {"/RMNOPQRSTUVW"},
                    "/R switch (specify CD-ROM drives)\nERR: /R takes at most 10 drives, W not marked as CD-ROM.\n"
                    "   Setting up for 10 manually specified CD-ROM drives.\n"
                    "***Marking drive M as CD-ROM.\n***Marking drive N as CD-ROM.\n***Marking drive O as CD-ROM.\n"
                    "***Marking drive P as CD-ROM.\n***Marking drive Q as CD-ROM.\n***Marking drive R as CD-ROM.\n"
                    "***Marking drive S as CD-ROM.\n***Marking drive T as CD-ROM.\n***Marking drive U as CD-ROM.\n"
                    "***Marking drive V as CD-ROM.\n"},
        LogLineCase{"TenDrives",
                    {"/RMNOPQRSTUV"},
                    "/R switch (specify CD-ROM drives)\n   Setting up for 10 manually specified CD-ROM drives.\n"
                    "***Marking drive M as CD-ROM.\n***Marking drive N as CD-ROM.\n***Marking drive O as CD-ROM.\n"
                    "***Marking drive P as CD-ROM.\n***Marking drive Q as CD-ROM.\n***Marking drive R as CD-ROM.\n"
                    "***Marking drive S as CD-ROM.\n***Marking drive T as CD-ROM.\n***Marking drive U as CD-ROM.\n"
                    "***Marking drive V as CD-ROM.\n"},
        LogLineCase{"MeaninglessSwitches", {"/Y", "NOSLASH", "/", "/3", "/1"}, ""},
        LogLineCase{"ListsOnAndOff",
                    {"/F", "/F"},
                    "/F toggle (Creating FILES.BBS type files.)\n   Using DATA file for files' names.\n"
                    "/F toggle (Turning off FILES.BBS type file creation)\n"},
        LogLineCase{"ToggleTwice",
                    {"/E", "/E", "/2", "/2", "/Q", "/Q"},
                    "/E toggle (Include extended descriptions)\n/E toggle (Do not include extended descriptions)\n"
                    "/2 toggle (Enable file sharing)\n/2 toggle (Disable file sharing)\n"
                    "/Q toggle (No screen updating)\n/Q toggle (Yes screen updating)\n"},
        LogLineCase{"SameInclusionFile",
                    {"/IVANTRIX"},
                    "/I switch (Use other inclusion file)\n   Using VANTRIX.INC for inclusion file name.\n"},
        // /A MY.INC is two arguments: VANTRIX.INC is built (the same bytes) and MY.INC is ignored.
        LogLineCase{
            "BuildDefaultInclusionFile", {"/A", "MY.INC"}, "/A (Created new inclusion file called VANTRIX.INC)\n"}),
    [](const ::testing::TestParamInfo<LogLineCase>& i) { return i.param.name; });

// A colour file line shorter than ten characters: the colours past its end are the normal ones.
TEST(ShortColourFile, GivesNormalColoursPastItsEnd) {
  e2e::TempDir dir;
  minibbs::Bbs bbs = minibbs::Small();
  // Two characters replace the codes of colours 0 and 1; colours 2 to 9 keep their own digits.
  bbs.files["SHORT.TXT"] = "ab\r\n";
  bbs.Write(dir.path());
  minibbs::Outcome o = minibbs::RunIn(dir.path(), {"/Wshort.txt"});
  EXPECT_EQ(o.status, 0);
  // The list is the one ColourLines would give for "ab23456789". Both a and b are hex digits, so
  // they must stay in a literal of their own after \x03.
  EXPECT_EQ(o.log, Crlf(kOpened +
                        "/W toggle (Use WWIV color codes)\n   Using SHORT.TXT custom color file.\n"
                        "   The WWIV colors being used session are:\n"
                        "\xAF\xAF\xAF"
                        "Color 0 is this: \x03"
                        "aX\n"
                        "\xAF\xAF\xAF"
                        "Color 1 is this: \x03"
                        "bX\n"
                        "\xAF\xAF\xAF"
                        "Color 2 is this: \x03"
                        "2X\n"
                        "\xAF\xAF\xAF"
                        "Color 3 is this: \x03"
                        "3X\n"
                        "\xAF\xAF\xAF"
                        "Color 4 is this: \x03"
                        "4X\n"
                        "\xAF\xAF\xAF"
                        "Color 5 is this: \x03"
                        "5X\n"
                        "\xAF\xAF\xAF"
                        "Color 6 is this: \x03"
                        "6X\n"
                        "\xAF\xAF\xAF"
                        "Color 7 is this: \x03"
                        "7X\n"
                        "\xAF\xAF\xAF"
                        "Color 8 is this: \x03"
                        "8X\n"
                        "\xAF\xAF\xAF"
                        "Color 9 is this: \x03"
                        "9X\n" +
                        kOpening + kPass + kEnd));
  // Indexing yields an empty text if the report was not written, and the check below then ends the
  // test.
  std::vector<std::string> lines = e2e::Lines(o.written["VANTRIX.LST"]);
  // An ASSERT, because the lines up to index 7 are read below and must exist.
  ASSERT_GE(lines.size(), 8u);
  // Colour 1 is used for the BBS name and shows the b, while colours 2, 3, 5 and 6 on the same
  // line are still digits.
  EXPECT_EQ(lines[2], C(3) + "File Listing for" + C(2) +
                          ": \x03"
                          "bTest BBS " +
                          C(5) + "(" + C(6) + "555-0100" + C(5) + ")");
  EXPECT_EQ(lines[7], Sp(18) + C(3) +
                          "\xC4\xC4\xCD\xCD\xB5\x03"
                          "bDirectory Name " +
                          C(2) + ": " + C(5) +
                          "Uploads \x03"
                          "a: " +
                          C(6) + "3 " + C(2) + "files" + C(3) + "\xC6\xCD\xCD\xC4\xC4");
}

// A key on standard input stops the run after the current record; F and f only flip quiet mode.
struct KeyCase {
  // Forms the end of the test's name, so letters and digits only.
  std::string name;
  // One key is taken for each record, so the position of the X decides how many entries are
  // listed.
  std::string keys;
  std::string listed;  // the Uploads entries written
  // Kept as text because it is placed unchanged in both the report and the log.
  std::string files;   // totals
  // With its k, for the same two places.
  std::string bytes;
};
// Prints the name of the case in messages in place of its bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// The runs use no switches, so the keys are the one thing that differs from the baseline.
class KeyAbort : public ::testing::TestWithParam<KeyCase> {};

// The run ends inside Uploads, so neither of the other directories may appear. Even so the totals
// are written, the log closes as finished and the status is 0: a stop by key is a normal end.
TEST_P(KeyAbort, FinishesTheRecordAndWritesTheTotals) {
  const KeyCase& kc = GetParam();
  e2e::TempDir dir;
  minibbs::Small().Write(dir.path());
  minibbs::Outcome o = minibbs::RunIn(dir.path(), {}, kc.keys);
  EXPECT_EQ(o.status, 0);
  const std::string& files = kc.files;
  const std::string& bytes = kc.bytes;
  // The totals cover the entries written so far and not the whole directory. As the complete set
  // of written files is compared, nothing besides the report may appear.
  EXPECT_EQ(o.written, (minibbs::Tree{{"VANTRIX.LST", Crlf(kHeader + kUpTitle + kRule + kc.listed +
                                                           "\n\nTotal Number of Files Listed: " + files +
                                                           "\n       Total Number of Bytes: " + bytes + "\n")}}));
  // The file count of 3 is logged before the first record is listed, so it does not depend on the
  // key. The quiet flips leave no line in the log.
  EXPECT_EQ(o.log, Crlf(kOpened + kOpening + kDirs + kProcUp + kFiles3 + "\n " + files + " files processed -- " +
                        bytes + " bytes\nTotal time to run: 0 min., 0 sec.\n" + kFinished));
}

// With fX the f is taken at the first record and the X at the second: 117 + 976 = 1093k. FFX
// reaches the third record: 1093 + 4 = 1097k.
INSTANTIATE_TEST_SUITE_P(Keys, KeyAbort,
                         ::testing::Values(KeyCase{"FirstRecord", "X", kAbc, "1", "117k"},
                                           KeyCase{"AfterQuietFlip", "fX", kAbc + kReadme, "2", "1093k"},
                                           KeyCase{"AfterTwoFlips", "FFX", kAbc + kReadme + kGone, "3", "1097k"}),
                         [](const ::testing::TestParamInfo<KeyCase>& i) { return i.param.name; });

}  // namespace
