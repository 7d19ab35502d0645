// Whole runs of the lister on hand-made folders, one rule of the directory pass, the listing writer
// or the extended descriptions at a time: the whole report (and FILES.BBS and log where they matter).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/mini_bbs.h"

namespace {

using e2e::Crlf;
using minibbs::Ago;
using minibbs::Dir;
using minibbs::File;
using minibbs::kDay;
using minibbs::Sp;

// Gives the two bytes of a colour code, for example \x03 and '5' for C(5). k has to be 0 to 9, as
// 10 would give ':' and not a digit.
std::string C(int k) { return std::string("\x03") + static_cast<char>('0' + k); }

// Expected texts are written with plain line feeds and pass through Crlf when they are compared.
// The date is that of the runs' fixed clock, from which Ago counts back.
const std::string kHeader =
    "Vantrix v2.10 - A master file lister and more - REPORT:\n"
    "\n"
    "File Listing for: Test BBS (555-0100)\n"
    "     Report date: November 14, 2023 at 22:13.20\n"
    " With your SysOp: The Sysop\n";
// Has to stand above the constants that use it: strings in one file are initialised from top to
// bottom, and a later definition would still be empty when kAlpha and the others are put together.
const std::string kRule = std::string(78, '\xC4') + "\n";
// The log is compared with <time> in place of the real times, so its opening and closing lines can
// be matched exactly.
const std::string kOpened = "\n[Vantrix v2.10 log file opened: <time>]\n";
const std::string kOpening = "   Opening VANTRIX.LST in create mode.\n";
const std::string kFinished = "[Log file closed (finished): <time>]\n";

// The log line that starts a directory names its data file as stored in the table, not the banner
// name: the directory "Lower" is logged as "lower".
std::string P(const std::string& data_file) {
  return "\xF9\xF9\xF9"
         "Processing: " +
         data_file + "\n";
}

// Shared by the PrintTo overloads below, which GoogleTest finds by the parameter's type. A failing
// case is then shown by its name instead of a dump of its bytes.
void PrintCase(const std::string& name, std::ostream* os) { *os << name; }

// ---- Which directories the inclusion file selects.

minibbs::Bbs InclusionBbs() {
  // The table order Alpha, Beta, Lower decides the order of the report. The third data file name
  // is stored in lower case, to be matched by lines in either case.
  minibbs::Bbs b;
  b.dirs = {Dir("Alpha", "ALPHA", "FILES\\ALPHA\\", {File("ALPHA.ZIP", "Alpha file", 1024)}),
            Dir("Beta", "BETA", "FILES\\BETA\\", {File("BETA.ZIP", "Beta file", 1024)}),
            Dir("Lower", "lower", "FILES\\LOWER\\", {File("LOWER.ZIP", "Lower file", 1024)})};
  return b;
}
// The indent is 40 less half the banner's length, rounded down: this banner has 42 characters, so
// 19 blanks. The entry pads its description to 59 characters, here 10 and 49 blanks. The literal
// is split after \xB5 because the D of "Directory" is a hexadecimal digit and would be read as
// part of the escape.
const std::string kAlpha = "\n\n" + Sp(19) +
                           "\xC4\xC4\xCD\xCD\xB5"
                           "Directory Name : Alpha : 1 files\xC6\xCD\xCD\xC4\xC4\n" +
                           kRule + "ALPHA   .ZIP  1k     Alpha file" + Sp(49) + "\n";
// One character shorter than the banner above: half of 41 is 20 after rounding down, so the indent
// is 20 and not 19.
const std::string kBeta = "\n\n" + Sp(20) +
                          "\xC4\xC4\xCD\xCD\xB5"
                          "Directory Name : Beta : 1 files\xC6\xCD\xCD\xC4\xC4\n" +
                          kRule + "BETA    .ZIP  1k     Beta file" + Sp(50) + "\n";

const std::string kLower = "\n\n" + Sp(19) +
                           "\xC4\xC4\xCD\xCD\xB5"
                           "Directory Name : Lower : 1 files\xC6\xCD\xCD\xC4\xC4\n" +
                           kRule + "LOWER   .ZIP  1k     Lower file" + Sp(49) + "\n";

// One inclusion file and what the run makes of it. The report and the log are both given, since a
// directory left out must be absent from each of them.
struct InclusionCase {
  std::string name;
  std::vector<std::string> lines;
  // Made of the directory constants above, joined in table order whatever the order of the lines;
  // empty when nothing is selected.
  std::string body;  // the report between header and totals
  std::string totals;
  std::string pass;  // log lines of the processed directories
};
void PrintTo(const InclusionCase& c, std::ostream* os) { PrintCase(c.name, os); }

class Inclusion : public ::testing::TestWithParam<InclusionCase> {};

// Compares the whole set of written files and the whole log, so a directory processed twice, or a
// file that should not be there, fails the case as surely as a wrong line.
TEST_P(Inclusion, SelectsDirectoriesInTableOrder) {
  const InclusionCase& ic = GetParam();
  e2e::TempDir dir;
  minibbs::Bbs bbs = InclusionBbs();
  // An empty list is not the same as none: set to no lines it selects nothing, while boards in
  // this file that leave inc alone have their directories listed.
  bbs.inc = ic.lines;
  bbs.Write(dir.path());
  // The type is spelled out because RunIn also takes a set of run options, and a bare pair of
  // braces could stand for either.
  minibbs::Outcome o = minibbs::RunIn(dir.path(), std::vector<std::string>{});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.written, (minibbs::Tree{{"VANTRIX.LST", Crlf(kHeader + ic.body + ic.totals)}}));
  // The directory count in the log is the size of the table, 3 in each case here, and does not
  // depend on how many the inclusion file selects.
  EXPECT_EQ(o.log, Crlf(kOpened + kOpening + "   Number of directories is: 3\n" + ic.pass));
}

// The totals close the report. The wording does not change with the number, so one file is still
// "1 files" in the log.
const std::string kNone = "\n\nTotal Number of Files Listed: 0\n       Total Number of Bytes: 0k\n";
const std::string kOne = "\n\nTotal Number of Files Listed: 1\n       Total Number of Bytes: 1k\n";
const std::string kNoneEnd = "\n 0 files processed -- 0k bytes\nTotal time to run: 0 min., 0 sec.\n" + kFinished;
const std::string kOneEnd = "\n 1 files processed -- 1k bytes\nTotal time to run: 0 min., 0 sec.\n" + kFinished;

// Lines match whole names without regard to case, and a trailing blank belongs to the name, so
// "ALPHA " selects nothing. The lines act as a set: repeats do not list a directory again, and
// BETA before ALPHA still gives Alpha first. In the long line the first 79 characters match no
// directory and the four left over are read as a line of their own.
INSTANTIATE_TEST_SUITE_P(
    Lines, Inclusion,
    ::testing::Values(
        InclusionCase{"LowerCaseLine", {"alpha"}, kAlpha, kOne, P("ALPHA") + "    Number of files: 1\n" + kOneEnd},
        InclusionCase{"TrailingBlank", {"ALPHA "}, "", kNone, kNoneEnd},
        InclusionCase{"OtherOrder",
                      {"BETA", "ALPHA"},
                      kAlpha + kBeta,
                      "\n\nTotal Number of Files Listed: 2\n       Total Number of Bytes: 2k\n",
                      P("ALPHA") + "    Number of files: 1\n" + P("BETA") + "    Number of files: 1\n" +
                          "\n 2 files processed -- 2k bytes\nTotal time to run: 0 min., 0 sec.\n" + kFinished},
        InclusionCase{
            "Repeated", {"ALPHA", "ALPHA", "alpha"}, kAlpha, kOne, P("ALPHA") + "    Number of files: 1\n" + kOneEnd},
        InclusionCase{"LowerCaseStoredName", {"lower", "LOWER"}, kLower, kOne, P("lower") + "    Number of files: 1\n" + kOneEnd},
        InclusionCase{"EmptyFile", {}, "", kNone, kNoneEnd},
        // 83 characters: read as 79 and then "BETA".
        InclusionCase{"LongLineInPieces",
                      {std::string(79, 'X') + "BETA"},
                      kBeta,
                      kOne,
                      P("BETA") + "    Number of files: 1\n" + kOneEnd}),
    [](const ::testing::TestParamInfo<InclusionCase>& i) { return i.param.name; });

// ---- Security level, access letter and CD-ROM selections.

minibbs::Bbs LevelsBbs() {
  // The levels 49, 50 and 51 lie on both sides of the limit the cases use. The fourth directory
  // keeps the level and letters it is created with, which admit it at /DS0 but not at /DS50 or
  // /DAA.
  minibbs::Bbs b;
  b.dirs = {Dir("D49", "D49", "FILES\\D49\\", {File("F49.ZIP", "Level 49", 1024)}),
            Dir("D50", "D50", "FILES\\D50\\", {File("F50.ZIP", "Level 50", 1024)}),
            Dir("D51", "D51", "FILES\\D51\\", {File("F51.ZIP", "Level 51", 1024)}),
            Dir("Disc", "DISC", "G:\\DISC\\", {File("FDISC.ZIP", "On disc", 1024)})};
  b.dirs[0].rec.dsl = 49;
  // The access letters are bits, A being the lowest: 0x0001 is A, 0x0002 is B, and 0x8001 is A
  // together with P, the sixteenth letter.
  b.dirs[0].rec.dar = 0x0001;
  b.dirs[1].rec.dsl = 50;
  b.dirs[1].rec.dar = 0x8001;
  b.dirs[2].rec.dsl = 51;
  b.dirs[2].rec.dar = 0x0002;
  // This flag, and not the drive letter in the path, is what a board sets to mark a CD-ROM
  // directory; the banner then gets an extra line and /! leaves the directory out.
  b.dirs[3].rec.mask = bbswriter::directory::kMaskCdrom;
  return b;
}
// The 20 blanks hold for names of three characters, where the banner is 40 characters long.
// Another length needs its own indent, as would a file count of two digits.
std::string Title3(const std::string& name) {
  return "\n\n" + Sp(20) +
         "\xC4\xC4\xCD\xCD\xB5"
         "Directory Name : " +
         name + " : 1 files\xC6\xCD\xCD\xC4\xC4\n";
}
const std::string kD49 = Title3("D49") + kRule + "F49     .ZIP  1k     Level 49" + Sp(51) + "\n";
const std::string kD50 = Title3("D50") + kRule + "F50     .ZIP  1k     Level 50" + Sp(51) + "\n";
const std::string kD51 = Title3("D51") + kRule + "F51     .ZIP  1k     Level 51" + Sp(51) + "\n";
// The CD-ROM line is centred like the banner: 12 characters, half of that is 6, and 40 less 6
// gives 34 blanks.
const std::string kDisc = "\n\n" + Sp(20) +
                          "\xC4\xC4\xCD\xCD\xB5"
                          "Directory Name : Disc : 1 files\xC6\xCD\xCD\xC4\xC4\n" +
                          Sp(34) +
                          "\xC4\xC4\xAF"
                          "CD-ROM\xAE\xC4\xC4\n" +
                          kRule + "FDISC   .ZIP  1k     On disc" + Sp(52) + "\n";
// /V puts two centred lines between the banner and the rule. The first has 33 characters and is
// indented by 24, the second has 59 and is indented by 11, following the same rule of 40 less half
// the length.
const std::string kD50Verbose = Title3("D50") + Sp(24) +
                                "\xC4\xC4\xC4\xAE"
                                "Download Dir.: FILES\\D50\\\xAF\xC4\xC4\xC4\n" +
                                Sp(11) +
                                "\xC4\xC4\xC4<SL: 50  AGE: 0  MAXFILES: 0  DAR: P  DATA FILE: D50>\xC4\xC4\xC4\n" +
                                kRule + "F50     .ZIP  1k     Level 50" + Sp(51) + "\n";

// One set of switches with the directories it should let through. body and processed describe the
// same selection and have to be changed together.
struct LevelCase {
  std::string name;
  std::vector<std::string> args;
  // The lines the switches themselves leave in the log, written before the report is opened.
  std::string switch_log;
  std::string body;
  // Its length also serves as the expected number of files and of kilobytes.
  std::vector<std::string> processed;  // data files, in order
};
void PrintTo(const LevelCase& c, std::ostream* os) { PrintCase(c.name, os); }

class Levels : public ::testing::TestWithParam<LevelCase> {};

// The board has no inclusion file, so the switches alone decide which directories are taken.
TEST_P(Levels, SelectDirectories) {
  const LevelCase& lc = GetParam();
  e2e::TempDir dir;
  LevelsBbs().Write(dir.path());
  minibbs::Outcome o = minibbs::RunIn(dir.path(), lc.args);
  EXPECT_EQ(o.status, 0);
  // Every directory of this board holds one file of 1024 bytes, so a single number stands for
  // files and kilobytes alike: three directories give 3 files and 3k. A file of another size on
  // the board would break this.
  const std::string n = std::to_string(lc.processed.size());
  EXPECT_EQ(o.written, (minibbs::Tree{{"VANTRIX.LST", Crlf(kHeader + lc.body + "\n\nTotal Number of Files Listed: " +
                                                           n + "\n       Total Number of Bytes: " + n + "k\n")}}));
  std::string pass;
  // A directory that is passed over leaves no line in the log, so the loop runs over the selected
  // ones alone.
  for (const std::string& d : lc.processed) pass += P(d) + "    Number of files: 1\n";
  EXPECT_EQ(o.log, Crlf(kOpened + lc.switch_log + kOpening + "   Number of directories is: 4\n" + pass + "\n " + n +
                        " files processed -- " + n + "k bytes\nTotal time to run: 0 min., 0 sec.\n" + kFinished));
}

// The limit is a minimum: the log says "DSL > 50", yet the directory at exactly 50 is listed. With
// both switches a directory has to satisfy each of them; D49 has letter A but too low a level, D51
// has the level but not the letter, and D50 remains. /DA without a letter logs an error and
// selects nothing out, so all four are listed and the run still ends with status 0.
INSTANTIATE_TEST_SUITE_P(
    Selections, Levels,
    ::testing::Values(
        LevelCase{"Dsl50",
                  {"/DS50"},
                  "/DS switch (DSL/DAR checking)\n   Including directories with DSL > 50\n",
                  kD50 + kD51,
                  {"D50", "D51"}},
        LevelCase{"Dsl0",
                  {"/DS0"},
                  "/DS switch (DSL/DAR checking)\n   Including directories with DSL > 0\n",
                  kD49 + kD50 + kD51 + kDisc,
                  {"D49", "D50", "D51", "DISC"}},
        LevelCase{
            "Dsl255", {"/DS255"}, "/DS switch (DSL/DAR checking)\n   Including directories with DSL > 255\n", "", {}},
        LevelCase{"DarA",
                  {"/DAA"},
                  "/DA switch (DSL/DAR checking)\n   Including directories with DAR A\n",
                  kD49 + kD50,
                  {"D49", "D50"}},
        LevelCase{
            "DarB", {"/DAB"}, "/DA switch (DSL/DAR checking)\n   Including directories with DAR B\n", kD51, {"D51"}},
        // Only the first letter counts; the verbose line names the highest letter set (P of 0x8001).
        LevelCase{"DarPVerbose",
                  {"/DAPX", "/V"},
                  "/DA switch (DSL/DAR checking)\n   Including directories with DAR P\n"
                  "/V toggle (Include long directory information)\n",
                  kD50Verbose,
                  {"D50"}},
        LevelCase{"DslAndDar",
                  {"/DS50", "/DAA"},
                  "/DS switch (DSL/DAR checking)\n   Including directories with DSL > 50\n"
                  "/DA switch (DSL/DAR checking)\n   Including directories with DAR A\n",
                  kD50,
                  {"D50"}},
        LevelCase{"DarWithoutValue",
                  {"/DA"},
                  "/DA switch (DSL/DAR checking)\nERR: /DA was used, but no value was specified\n",
                  kD49 + kD50 + kD51 + kDisc,
                  {"D49", "D50", "D51", "DISC"}},
        LevelCase{"IgnoreCdrom",
                  {"/!"},
                  "/! switch (Ignore listing CD-ROM directories).\n",
                  kD49 + kD50 + kD51,
                  {"D49", "D50", "D51"}}),
    [](const ::testing::TestParamInfo<LevelCase>& i) { return i.param.name; });

// ---- Record files that are missing, unreadable, short or empty.

TEST(RecordFiles, BadOnesAreSkippedAndAnEmptyOneKeepsItsListHeader) {
  // Four damaged or empty directories come before a good one, so the last listing also shows that
  // none of them stops the pass.
  e2e::TempDir dir;
  minibbs::Bbs b;
  b.dirs = {Dir("No dir", "NODIR", "FILES\\NODIR\\", {}), Dir("Folder", "FOLDER", "FILES\\FOLDER\\", {}),
            Dir("Short", "SHORT", "FILES\\SHORT\\", {}), Dir("Empty", "EMPTY", "FILES\\EMPTY\\", {}),
            Dir("Nowhere", "NOWHERE", "FILES\\NOWHERE\\", {File("HERE.ZIP", "Listed anyway", 1024)})};
  // No record file is made for NODIR or FOLDER. For the second a folder named FOLDER.DIR is put in
  // its place below, so the name exists but cannot be opened as a file, which gives a different
  // message.
  b.dirs[0].has_dir = false;
  b.dirs[1].has_dir = false;
  // A record file of 100 bytes is reported as empty and skipped. This differs from EMPTY, which
  // has no records either but is processed and gets its list.
  b.dirs[2].dir_bytes = std::string(100, 'x');
  // NOWHERE is left without a folder. Its FILES.BBS is announced in the log but cannot appear
  // among the written files, while its entry still reaches the report, as existence is not checked
  // without /X.
  b.folders = {"DATA/FOLDER.DIR", "FILES/NODIR", "FILES/FOLDER", "FILES/SHORT", "FILES/EMPTY"};
  b.Write(dir.path());
  minibbs::Outcome o = minibbs::RunIn(dir.path(), {"/F"});
  EXPECT_EQ(o.status, 0);
  // A directory without entries gets no banner in the report, and its own list ends after the
  // header lines.
  std::map<std::string, std::string> want = {
      {"VANTRIX.LST", Crlf(kHeader + "\n\n" + Sp(18) +
                           "\xC4\xC4\xCD\xCD\xB5"
                           "Directory Name : Nowhere : 1 files\xC6\xCD\xCD\xC4\xC4\n" +
                           kRule + "HERE    .ZIP  1k     Listed anyway" + Sp(46) + "\n" +
                           "\n\nTotal Number of Files Listed: 1\n       Total Number of Bytes: 1k\n")},
      {"FILES/EMPTY/EMPTY.BBS", Crlf("Vantrix v2.10 - A master file lister and more\n"
                                     "REPORT for Empty\n"
                                     "\n"
                                     "File Listing for: Test BBS (555-0100)\n"
                                     "     Report date: November 14, 2023 at 22:13.20\n"
                                     " With your SysOp: The Sysop\n")}};
  // The maps must be equal, so a list written for one of the three skipped directories would fail
  // here.
  EXPECT_EQ(o.written, want);
  // Only the missing record file has two lines, one from the search and one for the skip. Skipped
  // directories have no "Processing" line, though they count among the five.
  EXPECT_EQ(o.log,
            Crlf(kOpened +
                 "/F toggle (Creating FILES.BBS type files.)\n"
                 "   Using DATA file for files' names.\n" +
                 kOpening +
                 "   Number of directories is: 5\n"
                 "ERR: Vantrix could not locate DATA\\NODIR.DIR!\n"
                 "!!!DATA\\NODIR.DIR does not exist, skipping to next directory.\n"
                 "!!!Error opening DATA\\FOLDER.DIR for reading, skipping to next directory.\n"
                 "!!!DATA\\SHORT.DIR is *empty*, skipping to next directory.\n" +
                 P("EMPTY") + ">>> Creating FILES\\EMPTY\\EMPTY.BBS (FILES.BBS)\n" + "    Number of files: 0\n" +
                 P("NOWHERE") + ">>> Creating FILES\\NOWHERE\\NOWHERE.BBS (FILES.BBS)\n" + "    Number of files: 1\n" +
                 "\n 1 files processed -- 1k bytes\nTotal time to run: 0 min., 0 sec.\n" + kFinished));
}

// A header count above the records present: the banner shows the count, the records that are there
// are listed, and a cut-short last record is skipped.
TEST(RecordFiles, HeaderCountAboveTheRecordsPresent) {
  e2e::TempDir dir;
  minibbs::Bbs b;
  b.dirs = {Dir("Few", "FEW", "FILES\\FEW\\", {})};
  // The header promises five records, two whole ones follow, and the third breaks off after 100
  // bytes. The banner and the log repeat the 5; the totals count what was listed, 2 files with 1k
  // and 2k.
  b.dirs[0].dir_bytes = bbswriter::DirHeader(5) + bbswriter::EncodeUploads(File("ONE.ZIP", "First", 1024)) +
                        bbswriter::EncodeUploads(File("TWO.ZIP", "Second", 2048)) +
                        bbswriter::EncodeUploads(File("CUT.ZIP", "Cut short", 4096)).substr(0, 100);
  b.Write(dir.path());
  minibbs::Outcome o = minibbs::RunIn(dir.path(), std::vector<std::string>{});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.written,
            (minibbs::Tree{
                {"VANTRIX.LST",
                 Crlf(kHeader + "\n\n" + Sp(20) +
                      "\xC4\xC4\xCD\xCD\xB5"
                      "Directory Name : Few : 5 files\xC6\xCD\xCD\xC4\xC4\n" +
                      kRule + "ONE     .ZIP  1k     First" + Sp(54) + "\n" + "TWO     .ZIP  2k     Second" + Sp(53) +
                      "\n" + "\n\nTotal Number of Files Listed: 2\n       Total Number of Bytes: 3k\n")}}));
  EXPECT_EQ(o.log,
            Crlf(kOpened + kOpening + "   Number of directories is: 1\n" + P("FEW") + "    Number of files: 5\n" +
                 "\n 2 files processed -- 3k bytes\nTotal time to run: 0 min., 0 sec.\n" + kFinished));
}

// ---- Age limit and file mask, with the fixed clock.

minibbs::Bbs MixBbs() {
  // ABC lies exactly on a 14-day cutoff and OLD one second before it; ANCIENT is dated one second
  // into 1970. The sizes run from 1k to 6k without a repeat, so the kilobyte total helps to show
  // which records were taken.
  minibbs::Bbs b;
  b.dirs = {Dir("Mix", "MIX", "FILES\\MIX\\",
                {File("ABC.ZIP", "At the cutoff", 1024, Ago(14 * kDay)),
                 File("OLD.ZIP", "One second older", 2048, Ago(14 * kDay + 1)), File("XYZ.ZIP", "New", 3072, Ago(kDay)),
                 File("AXC.TXT", "Text", 4096, Ago(2 * kDay)), File("ANCIENT.ZIP", "From 1970", 5120, 1),
                 File("ABCD.ZIP", "Four letters", 6144, Ago(kDay))})};
  return b;
}
// The six comes from the record file's header, so the same banner is expected in every case, even
// where the mask lets nothing through.
const std::string kMixTitle = "\n\n" + Sp(20) +
                              "\xC4\xC4\xCD\xCD\xB5"
                              "Directory Name : Mix : 6 files\xC6\xCD\xCD\xC4\xC4\n" +
                              kRule;
// The entry lines are kept apart so that a case can join just those it expects. Each has a
// description padded to 59 characters, so a changed text needs its blanks counted again.
const std::string kMixAbc = "ABC     .ZIP  1k     At the cutoff" + Sp(46) + "\n";
const std::string kMixOld = "OLD     .ZIP  2k     One second older" + Sp(43) + "\n";
const std::string kMixXyz = "XYZ     .ZIP  3k     New" + Sp(56) + "\n";
const std::string kMixAxc = "AXC     .TXT  4k     Text" + Sp(55) + "\n";
const std::string kMixAncient = "ANCIENT .ZIP  5k     From 1970" + Sp(50) + "\n";
const std::string kMixAbcd = "ABCD    .ZIP  6k     Four letters" + Sp(47) + "\n";
// Record order, which is neither by name nor by date; a selection has to keep it.
const std::string kMixAll = kMixAbc + kMixOld + kMixXyz + kMixAxc + kMixAncient + kMixAbcd;

// One set of record switches with the report and log they should give, all on the same six
// records.
struct RecordCase {
  std::string name;
  std::vector<std::string> args;
  std::string switch_log;
  // The report is given whole, not just its body, because /N adds a line below the header and
  // another below the totals.
  std::string report;
  std::string counts;  // "N files processed -- Kk bytes"
};
void PrintTo(const RecordCase& c, std::ostream* os) { PrintCase(c.name, os); }

class Records : public ::testing::TestWithParam<RecordCase> {};

TEST_P(Records, AreSelectedByAgeAndMask) {
  const RecordCase& rc = GetParam();
  e2e::TempDir dir;
  MixBbs().Write(dir.path());
  minibbs::Outcome o = minibbs::RunIn(dir.path(), rc.args);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.written, (minibbs::Tree{{"VANTRIX.LST", Crlf(rc.report)}}));
  // "Number of files" is the header's 6 for each case; the number that passed the switches stands
  // in the closing line.
  EXPECT_EQ(o.log,
            Crlf(kOpened + rc.switch_log + kOpening + "   Number of directories is: 1\n" + P("MIX") +
                 "    Number of files: 6\n\n " + rc.counts + "\nTotal time to run: 0 min., 0 sec.\n" + kFinished));
}

INSTANTIATE_TEST_SUITE_P(
    AgeAndMask, Records,
    ::testing::Values(
        // Exactly 14 days old is listed, a second older is not; old files do not stop later ones.
        RecordCase{"FourteenDays",
                   {"/N14"},
                   "/N switch (Limit file report by date)\n   Using 14 for newest file cutoff date\n",
                   kHeader + "\nListing files 14 days old and NEWER!\n" + kMixTitle + kMixAbc + kMixXyz + kMixAxc +
                       kMixAbcd +
                       "\n\nTotal Number of Files Listed: 4\n       Total Number of Bytes: 14k\n"
                       "Listing Files 14 days and newer.\n",
                   "4 files processed -- 14k bytes"},
        // A limit reaching back before 1970 means no cutoff.
        RecordCase{"BeforeNineteenSeventy",
                   {"/N20000"},
                   "/N switch (Limit file report by date)\n   Using 20000 for newest file cutoff date\n",
                   kHeader + "\nListing files 20000 days old and NEWER!\n" + kMixTitle + kMixAll +
                       "\n\nTotal Number of Files Listed: 6\n       Total Number of Bytes: 21k\n"
                       "Listing Files 20000 days and newer.\n",
                   "6 files processed -- 21k bytes"},
        RecordCase{"DayCountCutTo32Bits",
                   {"/N99999999999"},
                   "ERR: /N99999999999 was used, cutting the day count to 49710\n"
                   "/N switch (Limit file report by date)\n   Using 49710 for newest file cutoff date\n",
                   kHeader + "\nListing files 49710 days old and NEWER!\n" + kMixTitle + kMixAll +
                       "\n\nTotal Number of Files Listed: 6\n       Total Number of Bytes: 21k\n"
                       "Listing Files 49710 days and newer.\n",
                   "6 files processed -- 21k bytes"},
        RecordCase{
            "NegativeDayCountRefused",
            {"/N-5"},
            "ERR: /N-5 was used, but a day count cannot be negative\n",
            kHeader + kMixTitle + kMixAll + "\n\nTotal Number of Files Listed: 6\n       Total Number of Bytes: 21k\n",
            "6 files processed -- 21k bytes"},
        // A record that does not match does not keep later matching ones from being listed.
        RecordCase{"Mask",
                   {"/KA?C.*"},
                   "/K switch (Use file mask: A?C     .??"
                   "?)\n",
                   kHeader + kMixTitle + kMixAbc + kMixAxc +
                       "\n\nTotal Number of Files Listed: 2\n       Total Number of Bytes: 5k\n",
                   "2 files processed -- 5k bytes"},
        RecordCase{"TwelveCharacterMask",
                   {"/KABCDEFGH.ZIP"},
                   "/K switch (Use file mask: ABCDEFGH.ZIP)\n",
                   kHeader + kMixTitle + "\n\nTotal Number of Files Listed: 0\n       Total Number of Bytes: 0k\n",
                   "0 files processed -- 0k bytes"},
        RecordCase{"MaskAndAge",
                   {"/K*.ZIP", "/N14"},
                   "/K switch (Use file mask: ????????.ZIP)\n"
                   "/N switch (Limit file report by date)\n   Using 14 for newest file cutoff date\n",
                   kHeader + "\nListing files 14 days old and NEWER!\n" + kMixTitle + kMixAbc + kMixXyz + kMixAbcd +
                       "\n\nTotal Number of Files Listed: 3\n       Total Number of Bytes: 10k\n"
                       "Listing Files 14 days and newer.\n",
                   "3 files processed -- 10k bytes"}),
    [](const ::testing::TestParamInfo<RecordCase>& i) { return i.param.name; });

// Repeated names: within a directory, across processed directories, and after a rejected record.
TEST(RepeatedNames, AreListedOnce) {
  // One board covers three ways a name can come back, with the age limit needed for the last of
  // them.
  e2e::TempDir dir;
  minibbs::Bbs b;
  // The second A is dropped inside its directory and B in TWO because ONE listed it. New D is
  // dropped as well, although it is recent: the name counts as seen from the old record, which the
  // age limit had turned down. Only E is left in TWO.
  b.dirs = {Dir("One", "ONE", "FILES\\ONE\\",
                {File("A.ZIP", "First A", 1024), File("A.ZIP", "Second A", 1024), File("B.ZIP", "B in one", 1024)}),
            Dir("Skipped", "SKIPPED", "FILES\\SKIPPED\\", {File("X.ZIP", "Not examined", 1024)}),
            Dir("Two", "TWO", "FILES\\TWO\\",
                {File("B.ZIP", "B in two", 1024), File("D.ZIP", "Old D", 1024, Ago(30 * kDay)),
                 File("D.ZIP", "New D", 1024), File("E.ZIP", "E", 1024)})};
  // SKIPPED stays in the table but out of the pass, so it gives neither a banner nor an entry
  // between the other two.
  b.inc = std::vector<std::string>{"ONE", "TWO"};
  b.Write(dir.path());
  // Fourteen days turn down the D of 30 days ago and let the other records through.
  minibbs::Outcome o = minibbs::RunIn(dir.path(), {"/N14"});
  EXPECT_EQ(o.status, 0);
  // The banners still show the 3 and 4 records of the headers. What is listed is A, B and E, three
  // files of 1k each.
  EXPECT_EQ(
      o.written,
      (minibbs::Tree{{"VANTRIX.LST", Crlf(kHeader + "\nListing files 14 days old and NEWER!\n" + "\n\n" + Sp(20) +
                                          "\xC4\xC4\xCD\xCD\xB5"
                                          "Directory Name : One : 3 files\xC6\xCD\xCD\xC4\xC4\n" +
                                          kRule + "A       .ZIP  1k     First A" + Sp(52) + "\n" +
                                          "B       .ZIP  1k     B in one" + Sp(51) + "\n" + "\n\n" + Sp(20) +
                                          "\xC4\xC4\xCD\xCD\xB5"
                                          "Directory Name : Two : 4 files\xC6\xCD\xCD\xC4\xC4\n" +
                                          kRule + "E       .ZIP  1k     E" + Sp(58) + "\n" +
                                          "\n\nTotal Number of Files Listed: 3\n       Total Number of Bytes: 3k\n"
                                          "Listing Files 14 days and newer.\n")}}));
}

// ---- Real sizes and existence checks.

struct SizeCase {
  // One combination of the disk switches; the three records are the same in each, and what changes
  // is how the missing one is treated.
  std::string name;
  std::vector<std::string> args;
  std::string switch_log;
  // Has to be five characters wide, as the line around it adds the two blanks on either side: "4k"
  // with three blanks, or "N/A" with one before and one after.
  std::string r3_size;      // size column of the missing file
  std::string missing_log;  // lines for the missing file
  // The total in kilobytes with its "k", used for the report and for the log.
  std::string bytes;
};
void PrintTo(const SizeCase& c, std::ostream* os) { PrintCase(c.name, os); }

class Sizes : public ::testing::TestWithParam<SizeCase> {};

// The sizes of the two files that exist must come from the disk in both cases; the third file is
// never made.
TEST_P(Sizes, ComeFromTheDiskAndMissingFilesAreMarked) {
  const SizeCase& sc = GetParam();
  e2e::TempDir dir;
  minibbs::Bbs b;
  // The recorded 1,000,000 bytes would show as 976k, so a size taken from the record by mistake
  // cannot be confused with the 2k and 0k of the real files.
  b.dirs = {Dir("Real", "REAL", "FILES\\REAL\\",
                {File("R1.BIN", "Really 2048", 1000000), File("R2.BIN", "Really 1023", 1000000),
                 File("R3.BIN", "Missing", 5000)})};
  // R3.BIN is absent from this list. With /Z alone its recorded 5000 bytes are used instead, which
  // show as 4k.
  b.sized = {{"FILES/REAL/R1.BIN", 2048}, {"FILES/REAL/R2.BIN", 1023}};
  b.Write(dir.path());
  minibbs::Outcome o = minibbs::RunIn(dir.path(), sc.args);
  EXPECT_EQ(o.status, 0);
  // The total adds kilobytes already rounded down: 2, 0 and 4 make 6k, while the bytes added
  // first, 8071, would give 7k.
  EXPECT_EQ(o.written,
            (minibbs::Tree{
                {"VANTRIX.LST",
                 Crlf(kHeader + "\n\n" + Sp(20) +
                      "\xC4\xC4\xCD\xCD\xB5"
                      "Directory Name : Real : 3 files\xC6\xCD\xCD\xC4\xC4\n" +
                      kRule + "R1      .BIN  2k     Really 2048" + Sp(48) + "\n" + "R2      .BIN  0k     Really 1023" +
                      Sp(48) + "\n" + "R3      .BIN  " + sc.r3_size + "  Missing" + Sp(52) + "\n" +
                      "\n\nTotal Number of Files Listed: 3\n       Total Number of Bytes: " + sc.bytes + "\n")}}));
  EXPECT_EQ(o.log, Crlf(kOpened + sc.switch_log + kOpening + "   Number of directories is: 1\n" + P("REAL") +
                        "    Number of files: 3\n" + sc.missing_log + "\n 3 files processed -- " + sc.bytes +
                        " bytes\nTotal time to run: 0 min., 0 sec.\n" + kFinished));
}

// With /Z and /X together the size and the existence are looked up separately, and each failure is
// logged, so the same line is expected twice. The missing file then shows N/A and adds nothing to
// the bytes.
INSTANTIATE_TEST_SUITE_P(
    RealSize, Sizes,
    ::testing::Values(SizeCase{"DiskSize",
                               {"/Z"},
                               "/Z toggle (Use file's DOS size.)\n",
                               "4k   ",
                               "ERR: Vantrix could not locate FILES\\REAL\\R3.BIN!\n",
                               "6k"},
                      // The missing file counts in the files but not in the bytes.
                      SizeCase{"DiskSizeAndExistence",
                               {"/Z", "/X"},
                               "/Z toggle (Use file's DOS size.)\n/X toggle (Check for physical file existence)\n",
                               " N/A ",
                               "ERR: Vantrix could not locate FILES\\REAL\\R3.BIN!\n"
                               "ERR: Vantrix could not locate FILES\\REAL\\R3.BIN!\n",
                               "2k"}),
    [](const ::testing::TestParamInfo<SizeCase>& i) { return i.param.name; });

// ---- GIF lines.

TEST(GifLines, OnlyForReadablePictures) {
  // Five entries, each ending in a different way: a readable picture, a file with other content, a
  // missing file, a folder, and a file without the GIF extension.
  e2e::TempDir dir;
  minibbs::Bbs b;
  b.dirs = {Dir("Art", "ART", "FILES\\ART\\",
                {File("GOOD.GIF", "Good", 1024), File("BAD.GIF", "Bad", 1024), File("PICTURE.GIF", "Missing", 1024),
                 File("FOLDER.GIF", "A folder", 1024), File("NOTE.TXT", "Not a picture", 1024)})};
  // The flag byte 0x80 has its lowest three bits at zero, which in a GIF header means a table of 2
  // to the power of 1, hence "2 colors". NOTE.TXT also holds a valid header, yet gets no size line
  // and no error: the extension decides whether a file is examined.
  b.files = {{"FILES/ART/GOOD.GIF", bbswriter::GifHeader("GIF87a", 320, 200, 0x80)},
             {"FILES/ART/BAD.GIF", "not a picture"},
             {"FILES/ART/NOTE.TXT", bbswriter::GifHeader("GIF87a", 1, 1, 0)}};
  // A folder under the picture's name is found but cannot be opened, which has a message of its
  // own, different from the one for the missing PICTURE.GIF.
  b.folders = {"FILES/ART/FOLDER.GIF"};
  b.Write(dir.path());
  minibbs::Outcome o = minibbs::RunIn(dir.path(), {"/G", "/F"});
  EXPECT_EQ(o.status, 0);
  // The same text is expected in the report and in the directory's own list. The line with the
  // picture's size is indented by 14 blanks, under the size column, and follows its entry
  // directly.
  const std::string banner = "\n\n" + Sp(20) +
                             "\xC4\xC4\xCD\xCD\xB5"
                             "Directory Name : Art : 5 files\xC6\xCD\xCD\xC4\xC4\n" +
                             kRule + "GOOD    .GIF  1k     Good" + Sp(55) + "\n" + Sp(14) + "(320x200 -- 2 colors)\n" +
                             "BAD     .GIF  1k     Bad" + Sp(56) + "\n" + "PICTURE .GIF  1k     Missing" + Sp(52) +
                             "\n" + "FOLDER  .GIF  1k     A folder" + Sp(51) + "\n" +
                             "NOTE    .TXT  1k     Not a picture" + Sp(46) + "\n";
  // The directory's list has its own three-line opening and no totals; otherwise it repeats the
  // report.
  std::map<std::string, std::string> want = {
      {"VANTRIX.LST",
       Crlf(kHeader + banner + "\n\nTotal Number of Files Listed: 5\n       Total Number of Bytes: 5k\n")},
      {"FILES/ART/ART.BBS", Crlf("Vantrix v2.10 - A master file lister and more\n"
                                 "REPORT for Art\n"
                                 "\n"
                                 "File Listing for: Test BBS (555-0100)\n"
                                 "     Report date: November 14, 2023 at 22:13.20\n"
                                 " With your SysOp: The Sysop\n" +
                                 banner)}};
  EXPECT_EQ(o.written, want);
  // The errors come in record order after the directory's file count. None of them affects the
  // listing: all five files are counted, and the run ends with status 0.
  EXPECT_EQ(o.log, Crlf(kOpened +
                        "/G toggle (Get GIF size and color)\n"
                        "/F toggle (Creating FILES.BBS type files.)\n"
                        "   Using DATA file for files' names.\n" +
                        kOpening + "   Number of directories is: 1\n" + P("ART") +
                        ">>> Creating FILES\\ART\\ART.BBS (FILES.BBS)\n"
                        "    Number of files: 5\n"
                        "ERR: FILES\\ART\\BAD.GIF is not a GIF file!\n"
                        "ERR: Vantrix could not locate FILES\\ART\\PICTURE.GIF!\n"
                        "ERR: Could not open FILES\\ART\\FOLDER.GIF to get GIF resolution\n"
                        "\n 5 files processed -- 5k bytes\nTotal time to run: 0 min., 0 sec.\n" +
                        kFinished));
}

// ---- The writer's own rules: long sizes, long uploader names, unsigned counts, texts with % and line ends.

TEST(Writer, LongFieldsAndUnusualTexts) {
  // Each record pushes one field to its limit, and the report is built up line by line so that a
  // difference can be traced to its record.
  e2e::TempDir dir;
  minibbs::Bbs b;
  // 65535 is the largest unsigned 16-bit number and would come out as -1 if it were taken as
  // signed. The last record has percent sequences in both description and uploader, to be printed
  // as they are.
  b.dirs = {Dir("Big", "BIG", "FILES\\BIG\\",
                {File("BIG.ISO", "Big image", 200000000, Ago(kDay), std::string(35, 'U'), 65535),
                 File("LINES.TXT", "Two\r\nlines", 1024, Ago(kDay), "", 0),
                 File("FULL.TXT", std::string(58, 'D'), 1024, Ago(kDay), "SOMEONE", 5),
                 File("PCT.TXT", "100% sure %s%n", 1024, Ago(kDay), "%s%d", 9)})};
  b.Write(dir.path());
  minibbs::Outcome o = minibbs::RunIn(dir.path(), {"/M"});
  EXPECT_EQ(o.status, 0);
  std::string report = kHeader;
  report += "\n\n" + Sp(20) +
            "\xC4\xC4\xCD\xCD\xB5"
            "Directory Name : Big : 4 files\xC6\xCD\xCD\xC4\xC4\n" +
            kRule;
  // 200,000,000 divided by 1024 is 195312 after rounding down. With its k the size takes seven
  // characters, which the column of five does not cut; the description moves right and keeps its
  // two blanks and its padding.
  report += "BIG     .ISO  195312k  Big image" + Sp(50) + "\n";
  // The uploader is padded to 30 characters but not shortened, so 35 stay 35. The date is one day
  // before the fixed clock's 14 November.
  report += Sp(14) + std::string(35, 'U') + "  [65535 d/l's]  (11/13/23)\n\n";
  // The CR and LF inside the description are dropped and not replaced by a blank, so its two words
  // run together and eight characters are left to pad.
  report += "LINES   .TXT  1k     Twolines" + Sp(51) + "\n";
  // An empty uploader still fills its 30 blanks, and the download count has at least three digits,
  // with zeros in front.
  report += Sp(14) + Sp(30) + "  [000 d/l's]  (11/13/23)\n\n";
  // A description of 58 characters is kept whole and followed by one blank, which makes the same
  // 59 as the padded ones.
  report += "FULL    .TXT  1k     " + std::string(58, 'D') + " \n";
  report += Sp(14) + "SOMEONE" + Sp(23) + "  [005 d/l's]  (11/13/23)\n\n";
  // Had these texts been used as a format string, the sequences would have been replaced or would
  // have read arguments that do not exist; here they must come through unchanged.
  report += "PCT     .TXT  1k     100% sure %s%n" + Sp(45) + "\n";
  report += Sp(14) + "%s%d" + Sp(26) + "  [009 d/l's]  (11/13/23)\n\n";
  // 195312 and three times 1 make 195315.
  report += "\n\nTotal Number of Files Listed: 4\n       Total Number of Bytes: 195315k\n";
  EXPECT_EQ(o.written, (minibbs::Tree{{"VANTRIX.LST", Crlf(report)}}));
}

// ---- Extended descriptions.

struct ExtCase {
  // One set of extended entries for a directory of two files. The expected lines are given for
  // each file, so a text that lands under the wrong entry is noticed.
  std::string name;
  // Stored in the given order, which need not be that of the files.
  std::vector<bbswriter::ExtEntry> entries;
  std::vector<std::string> args;  // besides /E
  std::string under_a;            // lines written under A.TXT
  std::string under_b;            // lines written under B.TXT
};
void PrintTo(const ExtCase& c, std::ostream* os) { PrintCase(c.name, os); }

// The aligned form pads the name to eight characters before the dot, as the report shows it.
// Entries are found under this form alone, as the cases with another case or without the blanks
// show.
const std::string kA = bbswriter::AlignedName("A.TXT");
const std::string kB = bbswriter::AlignedName("B.TXT");
// Leaves the length field unset. Cases about a wrong length build the entry themselves and put a
// number there.
bbswriter::ExtEntry Ext(const std::string& name, const std::string& text) { return {name, text, {}}; }
// 21 blanks are the width of name, size and gaps (12, 2, 5 and 2), so an extended line starts
// under the description of its file.
std::string X(const std::string& line) { return Sp(21) + line + "\n"; }

class Extended : public ::testing::TestWithParam<ExtCase> {};

// Each case runs with /E and adds its own switches. The entries for A and B are expected even when
// no text is found, so a bad extended file must not cost the listing anything.
TEST_P(Extended, LinesUnderTheEntry) {
  const ExtCase& ec = GetParam();
  e2e::TempDir dir;
  minibbs::Bbs b;
  b.dirs = {Dir("Ext", "EXTD", "FILES\\EXTD\\", {File("A.TXT", "File A", 1024), File("B.TXT", "File B", 1024)})};
  b.dirs[0].ext = ec.entries;
  b.Write(dir.path());
  // /E comes first and the case's switches after it, so a case lists just what it adds.
  std::vector<std::string> args = {"/E"};
  args.insert(args.end(), ec.args.begin(), ec.args.end());
  minibbs::Outcome o = minibbs::RunIn(dir.path(), args);
  EXPECT_EQ(o.status, 0);
  // The texts go between the two entries and after the second one, with no blank line around them.
  EXPECT_EQ(o.written,
            (minibbs::Tree{
                {"VANTRIX.LST", Crlf(kHeader + "\n\n" + Sp(20) +
                                     "\xC4\xC4\xCD\xCD\xB5"
                                     "Directory Name : Ext : 2 files\xC6\xCD\xCD\xC4\xC4\n" +
                                     kRule + "A       .TXT  1k     File A" + Sp(53) + "\n" + ec.under_a +
                                     "B       .TXT  1k     File B" + Sp(53) + "\n" + ec.under_b +
                                     "\n\nTotal Number of Files Listed: 2\n       Total Number of Bytes: 2k\n")}}));
}

// A line counts once its CR is read, and the last byte of a text is not examined; that is why the
// texts carry one more byte at the end. Lines are cut after 80 characters: 85 of them give 80 and
// 5. Where 79 letters and a colour code fill the 80, the code's digit opens the next line. A
// length of 100 over a text of nine bytes still gives "Cut", the one line with a CR, and nothing
// of the rest.
INSTANTIATE_TEST_SUITE_P(
    Texts, Extended,
    ::testing::Values(
        ExtCase{"TwoLines",
                {Ext(kA,
                     "First line\r\nSecond line\r\n"
                     "\x01")},
                {},
                X("First line") + X("Second line"),
                ""},
        ExtCase{
            "EmptyLine", {Ext(kA, "One\r\n\r\nTwo\r\n" + std::string(1, '\0'))}, {}, X("One") + X("") + X("Two"), ""},
        ExtCase{"LastLineWithoutCr", {Ext(kA, "Kept\r\nDropped" + std::string(1, '\0'))}, {}, X("Kept"), ""},
        // The last byte of the text is never examined, even when it is a CR.
        ExtCase{"LastByteSkipped", {Ext(kA, "Kept\r\n\r")}, {}, X("Kept"), ""},
        ExtCase{"NameDiffersInCase", {Ext("a       .txt", "Lower\r\n" + std::string(1, '\0'))}, {}, "", ""},
        ExtCase{"NameDiffersInBlanks", {Ext("A.TXT", "Unaligned\r\n" + std::string(1, '\0'))}, {}, "", ""},
        ExtCase{"DuplicateEntry",
                {Ext(kA, "First\r\n" + std::string(1, '\0')), Ext(kA, "Second\r\n" + std::string(1, '\0'))},
                {},
                X("First"),
                ""},
        ExtCase{"EntriesInAnyOrder",
                {Ext(kB, "Bee\r\n" + std::string(1, '\0')), Ext(kA, "Ay\r\n" + std::string(1, '\0'))},
                {},
                X("Ay"),
                X("Bee")},
        ExtCase{"ColourCodesDropped",
                {Ext(kA,
                     "\x03"
                     "5Red\x03"
                     "1 text\r\n" +
                         std::string(1, '\0'))},
                {},
                X("Red text"),
                ""},
        ExtCase{"TabKept", {Ext(kA, "Tab\there\xB0\r\n" + std::string(1, '\0'))}, {}, X("Tab\there\xB0"), ""},
        ExtCase{
            "TabBecomesBlankWithH", {Ext(kA, "Tab\there\xB0\r\n" + std::string(1, '\0'))}, {"/H"}, X("Tab here "), ""},
        // Line feeds are dropped as they are read, so /H never turns them into blanks.
        ExtCase{"LineFeedsDropped", {Ext(kA, "Line\n\nEnd\r\n" + std::string(1, '\0'))}, {"/H"}, X("LineEnd"), ""},
        // A negative length ends the search: neither the entry nor the ones after it are found.
        ExtCase{"NegativeLengthEndsSearch",
                {bbswriter::ExtEntry{kB, "", std::int16_t{-1}}, Ext(kA, "Ay\r\n" + std::string(1, '\0'))},
                {},
                "",
                ""},
        ExtCase{"NegativeLengthOfMatch", {bbswriter::ExtEntry{kA, "Ay\r\n", std::int16_t{-5}}}, {}, "", ""},
        ExtCase{"TextPastTheEnd", {bbswriter::ExtEntry{kA, "Cut\r\nTail", std::int16_t{100}}}, {}, X("Cut"), ""},
        ExtCase{"LineOfEighty",
                {Ext(kA, std::string(80, 'y') + "\r\n" + std::string(1, '\0'))},
                {},
                X(std::string(80, 'y')),
                ""},
        ExtCase{"LongLineGoesOn",
                {Ext(kA, std::string(85, 'x') + "\r\n" + std::string(1, '\0'))},
                {},
                X(std::string(80, 'x')) + X("xxxxx"),
                ""},
        // A NUL ends what is written of its line; the next line is whole again.
        ExtCase{"NulCutsItsLine",
                {Ext(kA, "Kept" + std::string(1, '\0') + "lost\r\nNext\r\n" + std::string(1, '\0'))},
                {},
                X("Kept") + X("Next"),
                ""},
        // Colour codes are dropped per written line: a code cut from its operand by the 80-character
        // split loses only itself, and the operand starts the next line.
        ExtCase{"ColourCodeAtTheSplit",
                {Ext(kA, std::string(79, 'z') + "\x03" "5Blue\r\n" + std::string(1, '\0'))},
                {},
                X(std::string(79, 'z')) + X("5Blue"),
                ""},
        ExtCase{"LongLineWithH",
                {Ext(kA, std::string(81, '\t') + "\r\n" + std::string(1, '\0'))},
                {"/H"},
                X(std::string(80, ' ')) + X(" "),
                ""}),
    [](const ::testing::TestParamInfo<ExtCase>& i) { return i.param.name; });

// With colour codes the extended lines carry Color[9] in the report and none in FILES.BBS.
TEST(ExtendedColour, InTheReportOnly) {
  // Of the two files only A has an extended text, so B shows that the colour of the extended line
  // does not carry over to the next entry.
  e2e::TempDir dir;
  minibbs::Bbs b;
  b.dirs = {Dir("Ext", "EXTD", "FILES\\EXTD\\", {File("A.TXT", "File A", 1024), File("B.TXT", "File B", 1024)})};
  b.dirs[0].ext = {Ext(kA, "Line\r\n" + std::string(1, '\0'))};
  // The folder has to exist for the directory's own list to be written; without it only the report
  // would appear.
  b.folders = {"FILES/EXTD"};
  b.Write(dir.path());
  // /E brings the extended line, /W the colour codes and /F the second file, in which the codes
  // must not appear.
  minibbs::Outcome o = minibbs::RunIn(dir.path(), {"/E", "/W", "/F"});
  EXPECT_EQ(o.status, 0);
  // Used for the directory's list alone. In the report the codes stand between the parts of the
  // banner, so it is spelled out there.
  const std::string title =
      "\xC4\xC4\xCD\xCD\xB5"
      "Directory Name : Ext : 2 files\xC6\xCD\xCD\xC4\xC4\n";
  // The codes take no part in the layout: the banner keeps its 20 blanks and the descriptions
  // their padding, as if the codes were not there. For the extended line the code comes after the
  // 21 blanks, directly before the text.
  std::map<std::string, std::string> want = {
      {"VANTRIX.LST",
       Crlf("Vantrix v2.10 - A master file lister and more - REPORT:\n\n" + C(3) + "File Listing for" + C(2) + ": " +
            C(1) + "Test BBS " + C(5) + "(" + C(6) + "555-0100" + C(5) + ")\n" +
            "     Report date: November 14, 2023 at 22:13.20\n" + " " + C(3) + "With your SysOp" + C(2) + ": " + C(1) +
            "The Sysop\n" + "\n\n" + Sp(20) + C(3) + "\xC4\xC4\xCD\xCD\xB5" + C(1) + "Directory Name " + C(2) + ": " +
            C(5) + "Ext " + C(0) + ": " + C(6) + "2 " + C(2) + "files" + C(3) + "\xC6\xCD\xCD\xC4\xC4\n" + kRule +
            C(5) + "A       .TXT  " + C(7) + "1k     " + C(1) + "File A" + Sp(53) + "\n" + Sp(21) + C(9) + "Line\n" +
            C(5) + "B       .TXT  " + C(7) + "1k     " + C(1) + "File B" + Sp(53) + "\n" + "\n\n" + C(9) +
            "Total Number of Files Listed" + C(2) + ": " + C(1) + "2\n       " + C(9) + "Total Number of Bytes" + C(2) +
            ": " + C(1) + "2k\n")},
      {"FILES/EXTD/EXTD.BBS", Crlf("Vantrix v2.10 - A master file lister and more\n"
                                   "REPORT for Ext\n"
                                   "\n"
                                   "File Listing for: Test BBS (555-0100)\n"
                                   "     Report date: November 14, 2023 at 22:13.20\n"
                                   " With your SysOp: The Sysop\n"
                                   "\n\n" +
                                   Sp(20) + title + kRule + "A       .TXT  1k     File A" + Sp(53) + "\n" + Sp(21) +
                                   "Line\n" + "B       .TXT  1k     File B" + Sp(53) + "\n")}};
  EXPECT_EQ(o.written, want);
}

}  // namespace
