// The inclusion-file maker of the built VTXCFG, driven with keys on standard input: every way through
// it and what it leaves of the default inclusion file, its backup and the new file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/started.h"
#include "tools/bbs_writer.h"

namespace {

namespace fs = std::filesystem;

const std::string kOld = "OLDDIR\r\nOTHER\r\n";  // the default inclusion file before the maker runs
const std::string kOpened = "\r\n[VTXconfig v1.10 log opened: <time>]\r\n";
const std::string kClosed = "[Log file closed (finished): <time>]\r\n";

// The two marker bytes and "> " open the log line of an editor command; the error lines further
// down do not carry them.
std::string Act(const std::string& text) { return "\xFA\xF9> " + text; }
const std::string kMaker = Act("(/) Inclusion file maker.");
const std::string kQuitNoSave = Act("(-) Quit without saving INI information.");
const std::string kQuitSave = Act("(*) Quit and save INI information.");
// The editor's own line after a failed maker run. Where the maker logs a more exact error, that
// one comes first.
const std::string kFailed = "!!>ERROR CREATING INCLUSION FILE!";

// The data-file name of directory n of the fixture.
std::string Dir(int n) { return (n < 10 ? "DIR0" : "DIR") + std::to_string(n); }

// The log line for one chosen directory; `file` is the name accepted in the maker's first field,
// in capitals.
std::string Added(int n, const std::string& file = "VANTRIX.INC") {
  return "\xF0\xF0\xF0 " + Dir(n) + " added to " + file + " (inclusion file)";
}

// A complete log of one run. The tests compare it for equality, so `lines` must hold every line
// between opening and closing, in order.
std::string Block(const std::vector<std::string>& lines) {
  std::string s = kOpened;
  for (const std::string& l : lines) s += l + "\r\n";
  return s + kClosed;
}

// The settings file, defaults but for the default inclusion file's name.
std::string Ini(const std::string& ifile) {
  // The inclusion file's name is the third line, which is why WaysThrough reads index 2 of the
  // saved file.
  return "1030\r\n0\r\n" + ifile + "\r\nVANTRIX.LST\r\n1\r\n1016\r\n760\r\n1000\r\n744\r\n" +
         "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";
}

// CONFIG.DAT naming DATA\ and a directory table of `dirs` records DIR01, DIR02, ... followed by
// `extra` bytes of a partial record.
void WriteBbs(const fs::path& dir, int dirs, size_t extra = 0) {
  bbswriter::ConfigRec config;
  // The DOS form with its backslash goes into CONFIG.DAT, while the table is written to the host
  // folder DATA; the editor has to bring the two together.
  config.datadir = "DATA\\";
  bbswriter::WriteFile(dir / "CONFIG.DAT", bbswriter::EncodeConfig(config));
  std::string table;
  for (int i = 1; i <= dirs; ++i) {
    bbswriter::DirectoryRec d;
    d.filename = Dir(i);
    d.name = "Directory number " + std::to_string(i);
    d.path = "FILES\\" + d.filename + "\\";
    table += bbswriter::EncodeDirectory(d);
  }
  // Fewer bytes than one 141-byte record must not count as a directory. PartialRecordIgnored adds
  // 70 of them after two records and expects a walk of two.
  table += std::string(extra, 'x');
  bbswriter::WriteFile(dir / "DATA" / "DIRS.DAT", table);
}

// Looks through the output of the whole run at once, so it tells whether a text was shown but not
// on which screen.
bool AnyScreenHas(const std::string& screens, const std::string& text) {
  return screens.find(text) != std::string::npos;
}

// One run of the maker and what it must leave behind. The cases use designated initializers, which
// have to follow the order of these fields, so a new field goes where the cases can name it in
// order.
struct MakerCase {
  std::string name;
  std::string keys;
  int dirs = 3;                          // 0: no CONFIG.DAT and no table
  std::optional<std::string> old = kOld;  // the default inclusion file; none: no file
  std::string ifile = "VANTRIX.INC";
  std::vector<std::string> log;  // the editor's lines between its opening and closing lines
  std::map<std::string, std::optional<std::string>> after;  // files afterwards; none: absent
  // Left empty, the settings file must come out byte for byte as it went in.
  std::string ifile_after = "";  // when set, the saved settings' default inclusion file
  // The question comes only after at least one directory was chosen; a walk that chose none, or a
  // failure before the walk, never reaches it.
  bool asks_to_keep = true;
};

// An inclusion file naming the fixture's directories `dirs`.
std::string Lines(const std::vector<int>& dirs) {
  // The expected file content: one name per line in walk order, so Lines({1, 3}) is
  // "DIR01\r\nDIR03\r\n".
  std::string s;
  for (int n : dirs) s += Dir(n) + "\r\n";
  return s;
}

// How to read the keys: "/" starts the maker, Enter accepts the name (after ESC, a newly typed
// one), then each directory takes Y, N, A or Q. If any was chosen, one key answers whether to keep
// the file, and after a Y another whether to make it the default. "-" or "*" then leaves the
// editor. In "/\rNyA" "YN-" directory 1 is skipped, 2 is taken, A takes 3 to 10, Y keeps the file,
// N leaves the default alone and "-" quits.
std::vector<MakerCase> MakerCases() {
  // The outcomes to keep apart: a file not kept gives the old content back, or no file if there
  // was none. A walk that chooses nothing also restores the old file, but leaves an empty one
  // where none existed. The backup VANTRIX.TMP is gone after each of these and stays only when the
  // maker fails. In the failing cases the "x" answers the error message, and "-" then reaches the
  // form.
  return {
      {.name = "QAtTheFirstDirectory",
       .keys = "/\rQ-",
       .log = {kMaker, kQuitNoSave},
       .after = {{"VANTRIX.INC", kOld}, {"VANTRIX.TMP", std::nullopt}},
       .asks_to_keep = false},
      {.name = "NotKept",
       .keys = "/\rYNYn-",
       .log = {kMaker, Added(1), Added(3), kQuitNoSave},
       .after = {{"VANTRIX.INC", kOld}, {"VANTRIX.TMP", std::nullopt}}},
      {.name = "KeptButNotMadeTheDefault",
       .keys = "/\ryny" "YN*",
       .log = {kMaker, Added(1), Added(3), kQuitSave},
       .after = {{"VANTRIX.INC", Lines({1, 3})}, {"VANTRIX.TMP", std::nullopt}},
       .ifile_after = "VANTRIX.INC"},
      {.name = "NewNameKeptAndMadeTheDefault",
       .keys = "/\x1bnew.inc\rYYN" "YY*",
       .log = {kMaker, Added(1, "NEW.INC"), Added(2, "NEW.INC"), kQuitSave},
       .after = {{"NEW.INC", Lines({1, 2})}, {"VANTRIX.INC", kOld}, {"VANTRIX.TMP", std::nullopt}},
       .ifile_after = "NEW.INC"},
      {.name = "NewNameNotKept",
       .keys = "/\x1bnew.inc\rYQn-",
       .log = {kMaker, Added(1, "NEW.INC"), kQuitNoSave},
       .after = {{"NEW.INC", std::nullopt}, {"VANTRIX.INC", kOld}, {"VANTRIX.TMP", std::nullopt}}},
      {.name = "AllFromTheThirdOfTen",
       .keys = "/\rNyA" "YN-",
       .dirs = 10,
       .log = {kMaker, Added(2), Added(3), Added(4), Added(5), Added(6), Added(7), Added(8), Added(9), Added(10),
               kQuitNoSave},
       .after = {{"VANTRIX.INC", Lines({2, 3, 4, 5, 6, 7, 8, 9, 10})}, {"VANTRIX.TMP", std::nullopt}}},
      {.name = "OtherKeysAreIgnoredDuringTheWalk",
       .keys = "/\rxY1 N\ryYN-",
       .log = {kMaker, Added(1), Added(3), kQuitNoSave},
       .after = {{"VANTRIX.INC", Lines({1, 3})}, {"VANTRIX.TMP", std::nullopt}}},
      {.name = "NoDefaultFileQuitAtOnce",
       .keys = "/\rQ-",
       .old = std::nullopt,
       .log = {kMaker, kQuitNoSave},
       .after = {{"VANTRIX.INC", ""}, {"VANTRIX.TMP", std::nullopt}},
       .asks_to_keep = false},
      {.name = "NoDefaultFileNotKept",
       .keys = "/\rYQn-",
       .old = std::nullopt,
       .log = {kMaker, Added(1), kQuitNoSave},
       .after = {{"VANTRIX.INC", std::nullopt}, {"VANTRIX.TMP", std::nullopt}}},
      {.name = "WalkToTheEndChoosingNothing",
       .keys = "/\rNNN-",
       .log = {kMaker, kQuitNoSave},
       .after = {{"VANTRIX.INC", ""}, {"VANTRIX.TMP", std::nullopt}},
       .asks_to_keep = false},
      {.name = "EmptyNameDoesNothing",
       .keys = "/\x1b\r-",
       .log = {kMaker, kQuitNoSave},
       .after = {{"VANTRIX.INC", kOld}, {"VANTRIX.TMP", std::nullopt}},
       .asks_to_keep = false},
      {.name = "EndOfInputDuringTheWalkQuits",
       .keys = "/\rY",
       .log = {kMaker, Added(1), kQuitNoSave},
       .after = {{"VANTRIX.INC", kOld}, {"VANTRIX.TMP", std::nullopt}}},
      {.name = "PartialRecordIgnored",
       .keys = "/\rAYN-",
       .dirs = 2,
       .log = {kMaker, Added(1), Added(2), kQuitNoSave},
       .after = {{"VANTRIX.INC", Lines({1, 2})}, {"VANTRIX.TMP", std::nullopt}}},
      {.name = "ConfigDatMissingKeepsTheBackup",
       .keys = "/\rx-",
       .dirs = 0,
       .log = {kMaker, "!!>ERROR: CONFIG.DAT not found in current directory!", kFailed, kQuitNoSave},
       .after = {{"VANTRIX.INC", kOld}, {"VANTRIX.TMP", kOld}},
       .asks_to_keep = false},
      {.name = "BackupNameIsCutAtTheFirstDot",
       .keys = "/\rx-",
       .dirs = 0,
       .ifile = "LISTS.D\\ALL.INC",
       .log = {kMaker, "!!>ERROR: CONFIG.DAT not found in current directory!", kFailed, kQuitNoSave},
       .after = {{"LISTS.D/ALL.INC", kOld}, {"LISTS.TMP", kOld}},
       .asks_to_keep = false},
  };
}

TEST(EditorMaker, WaysThrough) {
  for (const MakerCase& c : MakerCases()) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, since every run leaves a log and perhaps inclusion files that
    // would upset the next.
    e2e::TempDir dir;
    // The partial record hangs on the case's name: rename the case and the 70 extra bytes are
    // silently no longer written.
    if (c.dirs > 0) WriteBbs(dir.path(), c.dirs, c.name == "PartialRecordIgnored" ? 70 : 0);
    bbswriter::WriteFile(dir / "VANTRIX.INI", Ini(c.ifile));
    // The settings hold a DOS path, but the test reaches the same file through the host, so
    // LISTS.D\ALL.INC becomes LISTS.D/ALL.INC here.
    std::string ifile_path = c.ifile;
    for (char& ch : ifile_path)
      if (ch == '\\') ch = '/';
    if (c.old) bbswriter::WriteFile(dir / ifile_path, *c.old);

    e2e::RunResult r = e2e::RunEditor(dir.path(), c.keys);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(e2e::LogWithoutTimes(e2e::ReadFile(dir / "VANTRIX.LOG")), Block(c.log));
    for (const auto& [name, content] : c.after) {
      // A name without content means the file must not exist, which is a different claim from a
      // file that is empty.
      if (content) {
        EXPECT_EQ(e2e::ReadFile(dir / name), *content) << name;
      } else {
        EXPECT_FALSE(e2e::Exists(dir / name)) << name;
      }
    }
    if (!c.ifile_after.empty()) {
      // Only the third line is compared here; at() throws on a shorter file instead of reading
      // past its end.
      EXPECT_EQ(e2e::Lines(e2e::ReadFile(dir / "VANTRIX.INI")).at(2), c.ifile_after);
    } else {
      EXPECT_EQ(e2e::ReadFile(dir / "VANTRIX.INI"), Ini(c.ifile));
    }
    // Compared in both directions: the question must appear when expected and must not appear
    // otherwise.
    EXPECT_EQ(AnyScreenHas(r.screens, "Keep this inclusion file?  Must press Y to keep!"), c.asks_to_keep);
  }
}

TEST(EditorMaker, TheWalkOnTheScreen) {
  e2e::TempDir dir;
  WriteBbs(dir.path(), 3);
  bbswriter::WriteFile(dir / "VANTRIX.INI", Ini("VANTRIX.INC"));
  // The keys stop after the last question. The form then comes up once more, meets the end of
  // input and the editor ends, which accounts for the last two screens.
  e2e::RunResult r = e2e::RunEditor(dir.path(), "/\rYNYYN");
  auto screens = e2e::Screens(r.screens);
  // The form, the name, three directories, two questions, the form again, the end.
  ASSERT_EQ(screens.size(), 9u);
  // One box character of three bytes but one column, so it is kept out of the space counts in the
  // rows below.
  const std::string bar = "\xE2\x95\x91";

  const std::vector<std::string>& name = screens[1];
  EXPECT_EQ(name[1].find("Please name this inclusion file:"), 0u);
  // The default name stands ready in the field, and the shaded glyph right after it is the first
  // unused cell.
  EXPECT_EQ(name[2].find("Press ESC to abort             :  VANTRIX.INC\xE2\x96\x92"), 0u) << name[2];
  EXPECT_EQ(name[9], bar + "     Press Y to accept, N to skip, or A to choose all the rest, Q to quit     " + bar);
  EXPECT_NE(name[24].find("INS ON "), std::string::npos);

  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    // Screens 0 and 1 are the form and the name field, so directory n is on screen 1 + n.
    const std::vector<std::string>& walk = screens[static_cast<size_t>(1 + n)];
    // The row fills the 80 columns: 35 spaces, 6 characters of "1 of 3" and 37 spaces make 78, and
    // the two bars the rest.
    EXPECT_EQ(walk[10], bar + std::string(35, ' ') + std::to_string(n) + " of 3" + std::string(37, ' ') + bar);
    EXPECT_EQ(walk[13], bar + " DIR0" + std::to_string(n) + "    " + std::string(68, ' ') + bar);
    std::string description = "Directory number " + std::to_string(n);
    // The description is padded to 41 columns: "Directory number 1" has 18 characters, so 23
    // spaces follow it before the fixed 36.
    EXPECT_EQ(walk[16], bar + " " + description + std::string(41 - description.size(), ' ') + std::string(36, ' ') + bar);
    // The name prompt and the insert indicator belong to the field editor and must be cleared
    // before the walk is drawn.
    EXPECT_EQ(walk[1].find("Please name"), std::string::npos);
    EXPECT_EQ(walk[24].find("INS "), std::string::npos);
  }
  // Finding the text at offset 0 with its leading spaces fixes the column as well as the wording.
  EXPECT_EQ(screens[5][19].find(std::string(15, ' ') + "Keep this inclusion file?  Must press Y to keep!"), 0u)
      << screens[5][19];
  EXPECT_EQ(screens[6][20].find(std::string(20, ' ') + "Make this your default inclusion file?"), 0u)
      << screens[6][20];
  EXPECT_NE(screens[7][1].find("Vantrix Configuration Editor"), std::string::npos);
}

// A table of more directories than any WWIV numbers (here a DIRS.DAT grown to 70,000 empty
// records) is walked as its first 65,535, with a line that says so, and never held whole.
TEST(EditorMaker, AHugeTableIsWalkedAsItsFirstDirectories) {
  e2e::TempDir dir;
  WriteBbs(dir.path(), 2);
  // Growing the file fills it with zero bytes, so the two real records stay in front and 69,998
  // empty ones follow. The factor 141 is the record's size and must match what EncodeDirectory
  // writes.
  fs::resize_file(dir / "DATA" / "DIRS.DAT", 70000 * 141);
  bbswriter::WriteFile(dir / "VANTRIX.INI", Ini("VANTRIX.INC"));
  e2e::RunResult r = e2e::RunEditor(dir.path(), "/\rYQ");
  EXPECT_EQ(r.status, 0) << r.err;
  // Only this line is searched for, since the rest of the log is not what the test is about.
  EXPECT_NE(e2e::ReadFile(dir / "VANTRIX.LOG")
                .find("ERR: DATA\\DIRS.DAT holds 70000 directories; the first 65535 are walked."),
            std::string::npos)
      << e2e::ReadFile(dir / "VANTRIX.LOG");
  auto screens = e2e::Screens(r.screens);
  ASSERT_GE(screens.size(), 4u);
  const std::string bar = "\xE2\x95\x91";
  // The counter's total is the limit and not the table's 70000. The row still adds up: 33 + 10 +
  // 35 columns between the bars.
  EXPECT_EQ(screens[2][10], bar + std::string(33, ' ') + "1 of 65535" + std::string(35, ' ') + bar);
  EXPECT_EQ(screens[3][10], bar + std::string(33, ' ') + "2 of 65535" + std::string(35, ' ') + bar);
}

// With /DEBUG the backup copy logs the command line that would make it, as a child program's does.
TEST(EditorMaker, TheBackupCopyIsTracedWithDebug) {
  e2e::TempDir dir;
  WriteBbs(dir.path(), 3);
  // A name inside a folder shows that the backup is put beside the file, as LISTS\ALL.TMP, and not
  // in the current directory.
  bbswriter::WriteFile(dir / "VANTRIX.INI", Ini("LISTS\\ALL.INC"));
  bbswriter::WriteFile(dir / "LISTS" / "ALL.INC", kOld);
  e2e::RunResult r = e2e::RunEditor(dir.path(), "/\rQ-", {"/DEBUG"});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> lines = e2e::Lines(e2e::LogWithoutTimes(e2e::ReadFile(dir / "VANTRIX.LOG")));
  // Without this, resize would fill a short log up with empty lines and hide how many there really
  // were.
  ASSERT_GE(lines.size(), 6u);
  lines.resize(6);  // the memory line and the closing line follow
  // The first element is empty because the opening line is preceded by a line end of its own.
  EXPECT_EQ(lines, (std::vector<std::string>{"", "[VTXconfig v1.10 log opened: <time>]",
                                             "/DEBUG -- Turning DEBUG information ON.", kMaker,
                                             "DEBUG: Commandline: COPY LISTS\\ALL.INC LISTS\\ALL.TMP > NUL",
                                             kQuitNoSave}));
  EXPECT_EQ(e2e::ReadFile(dir / "LISTS" / "ALL.INC"), kOld);
}

TEST(EditorMaker, BackupCopyFailure) {
  // A folder in the default inclusion file's place exists but cannot be copied.
  e2e::TempDir dir;
  WriteBbs(dir.path(), 3);
  bbswriter::WriteFile(dir / "VANTRIX.INI", Ini("VANTRIX.INC"));
  // Writing a file below VANTRIX.INC makes that name a folder, and KEEP shows afterwards that it
  // was not touched.
  bbswriter::WriteFile(dir / "VANTRIX.INC" / "KEEP", "x");
  // Two messages wait for a key here, the maker's and then the editor's, so "a" and "b" dismiss
  // them before "-" quits.
  e2e::RunResult r = e2e::RunEditor(dir.path(), "/\rab-");
  EXPECT_EQ(r.status, 0);
  // The maker's own message appears on the screen only; the log gets just the editor's line.
  EXPECT_EQ(e2e::LogWithoutTimes(e2e::ReadFile(dir / "VANTRIX.LOG")), Block({kMaker, kFailed, kQuitNoSave}));
  EXPECT_EQ(e2e::ReadFile(dir / "VANTRIX.INC" / "KEEP"), "x");
  auto screens = e2e::Screens(r.screens);
  ASSERT_EQ(screens.size(), 6u);  // form, name, the maker's message, the editor's, form, end
  EXPECT_EQ(screens[2][21].find("Cannot make temporary INC file, aborting!  Press any key!"), 0u) << screens[2][21];
  EXPECT_NE(screens[3][24].find("ERROR CREATING INCLUSION FILE!"), std::string::npos) << screens[3][24];
  EXPECT_NE(screens[4][1].find("Vantrix Configuration Editor"), std::string::npos);
}

TEST(EditorMaker, FailuresAfterTheBackup) {
  struct Case {
    std::string name;
    std::string keys;
    std::string error;
  };
  // Both errors strike once the backup has been made, so the old content is expected in
  // VANTRIX.INC and in VANTRIX.TMP alike.
  const Case cases[] = {
      {"DirectoryTableMissing", "/\rx-", "ERROR: Could not find DATA\\DIRS.DAT!"},
      {"NewFileCannotBeCreated", "/\x1bout.inc\rx-", "ERROR: Could not open temporary INC for writing!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    WriteBbs(dir.path(), 3);
    if (c.name == "DirectoryTableMissing") fs::remove(dir / "DATA" / "DIRS.DAT");
    // Made in both cases but only met in the second, where the typed out.inc becomes OUT.INC and a
    // folder cannot be opened for writing.
    fs::create_directory(dir / "OUT.INC");
    bbswriter::WriteFile(dir / "VANTRIX.INI", Ini("VANTRIX.INC"));
    bbswriter::WriteFile(dir / "VANTRIX.INC", kOld);
    e2e::RunResult r = e2e::RunEditor(dir.path(), c.keys);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(e2e::LogWithoutTimes(e2e::ReadFile(dir / "VANTRIX.LOG")), Block({kMaker, c.error, kFailed, kQuitNoSave}));
    EXPECT_EQ(e2e::ReadFile(dir / "VANTRIX.INC"), kOld);
    EXPECT_EQ(e2e::ReadFile(dir / "VANTRIX.TMP"), kOld);
  }
}

// A WWIV 5 board: config.json naming data/, whose dirs.json holds three directories, and beside it
// a DIRS.DAT with other names, as it is not the table.
const char* const kFiveNames[] = {"uploads", "games", "cdrom1"};

void WriteWwiv5Bbs(const fs::path& dir) {
  bbswriter::WriteFile(dir / "config.json",
                       "{\"version\": 1, \"config\": {\"datadir\": \"data/\", \"systemname\": \"Five\"}}");
  std::string json = "{\"dirs\": [";
  std::string dirs_dat;
  for (int i = 0; i < 3; ++i) {
    // The comma goes in front of every element but the first, which keeps the array valid JSON.
    json += std::string(i ? ", " : "") + "{\"name\": \"Area " + std::to_string(i + 1) + ": " + kFiveNames[i] +
            "\", \"filename\": \"" + kFiveNames[i] + "\", \"path\": \"files/" + kFiveNames[i] +
            "/\", \"acs\": \"user.dsl >= 10\", \"area_tags\": []}";
    // Decoy records: if the editor read this table, OLD1 to OLD3 would turn up on the screens and
    // in the log instead of the dirs.json names.
    bbswriter::DirectoryRec d;
    d.filename = "OLD" + std::to_string(i + 1);
    d.name = "Not the table " + std::to_string(i + 1);
    dirs_dat += bbswriter::EncodeDirectory(d);
  }
  bbswriter::WriteFile(dir / "data" / "dirs.json", json + "]}");
  bbswriter::WriteFile(dir / "data" / "dirs.dat", dirs_dat);
}

// Takes the name as it stands, since Added can only build the DIRnn names of the other fixture.
std::string AddedName(const std::string& name) {
  return "\xF0\xF0\xF0 " + name + " added to VANTRIX.INC (inclusion file)";
}

// The walk shows dirs.json's directories in its order and writes the names chosen as it holds them.
TEST(EditorMaker, WalksTheDirsJsonOfAWwiv5Board) {
  e2e::TempDir dir;
  WriteWwiv5Bbs(dir.path());
  bbswriter::WriteFile(dir / "VANTRIX.INI", Ini("VANTRIX.INC"));
  bbswriter::WriteFile(dir / "VANTRIX.INC", kOld);
  // Y, N, Y for the three directories, then Y to keep the file, N to leave the default alone, and
  // "-" to quit.
  e2e::RunResult r = e2e::RunEditor(dir.path(), "/\rYNY" "YN-");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(e2e::LogWithoutTimes(e2e::ReadFile(dir / "VANTRIX.LOG")),
            Block({kMaker, AddedName("uploads"), AddedName("cdrom1"), kQuitNoSave}));
  EXPECT_EQ(e2e::ReadFile(dir / "VANTRIX.INC"), "uploads\r\ncdrom1\r\n");
  EXPECT_FALSE(e2e::Exists(dir / "VANTRIX.TMP"));

  auto screens = e2e::Screens(r.screens);
  // The three walk screens have the indexes 2 to 4.
  ASSERT_GE(screens.size(), 5u);
  const std::string bar = "\xE2\x95\x91";
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const std::vector<std::string>& walk = screens[static_cast<size_t>(1 + n)];
    const std::string name = kFiveNames[n - 1];
    EXPECT_EQ(walk[10], bar + std::string(35, ' ') + std::to_string(n) + " of 3" + std::string(37, ' ') + bar);
    // The name is padded to 9 columns, so "uploads" gets 2 spaces and "cdrom1" 3, and the 68 fixed
    // spaces reach the right bar.
    EXPECT_EQ(walk[13], bar + " " + name + std::string(9 - name.size(), ' ') + std::string(68, ' ') + bar);
    const std::string description = "Area " + std::to_string(n) + ": " + name;
    EXPECT_EQ(walk[16], bar + " " + description + std::string(41 - description.size(), ' ') + std::string(36, ' ') + bar);
  }
}

// A damaged config.json or dirs.json fails the maker as a CONFIG.DAT or DIRS.DAT it cannot open does,
// after a line with the reason.
TEST(EditorMaker, DamagedWwiv5Files) {
  struct Case {
    std::string name;
    std::string file;  // replaced by "[1"
    std::vector<std::string> errors;
  };
  // "[1" is two bytes long and its array is never closed, so the parser gives up at byte 3, just
  // past the end.
  const Case cases[] = {
      {"ConfigJson", "config.json",
       {"ERR: Could not read config.json: not JSON (error at byte 3)",
        "!!>ERROR: Could not open config.json for reading!"}},
      {"DirsJson", "data/dirs.json",
       {"ERR: Could not read data/dirs.json: not JSON (error at byte 3)",
        "ERROR: Could not open data/dirs.json for reading!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    WriteWwiv5Bbs(dir.path());
    // Written over one file of an otherwise good board, so the error can only come from that file.
    bbswriter::WriteFile(dir / c.file, "[1");
    bbswriter::WriteFile(dir / "VANTRIX.INI", Ini("VANTRIX.INC"));
    bbswriter::WriteFile(dir / "VANTRIX.INC", kOld);
    e2e::RunResult r = e2e::RunEditor(dir.path(), "/\rx-");
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> log = {kMaker};
    // The reason is logged first, then the maker's error, and the editor's general failure line
    // last.
    log.insert(log.end(), c.errors.begin(), c.errors.end());
    log.insert(log.end(), {kFailed, kQuitNoSave});
    EXPECT_EQ(e2e::LogWithoutTimes(e2e::ReadFile(dir / "VANTRIX.LOG")), Block(log));
    EXPECT_EQ(e2e::ReadFile(dir / "VANTRIX.INC"), kOld);
  }
}

// While the sysop sits in the walk, a lister on another node with file sharing on opens the table
// and lists: the maker read the table at once and holds no lock on it.
TEST(EditorMaker, AListerOnAnotherNodeListsWhileTheWalkWaits) {
  for (const bool wwiv5 : {false, true}) {
    SCOPED_TRACE(wwiv5 ? "dirs.json" : "DIRS.DAT");
    e2e::TempDir dir;
    if (wwiv5) {
      WriteWwiv5Bbs(dir.path());
    } else {
      WriteBbs(dir.path(), 3);
    }
    bbswriter::IniValues ini;
    // Turns file sharing on for both programs, as they read the same settings file.
    ini.Share = 1;
    bbswriter::WriteFile(dir / "VANTRIX.INI", bbswriter::IniText(ini));
    bbswriter::WriteFile(dir / "VANTRIX.INC", kOld);

    e2e::RunOptions o;
    o.binary = VTXCFG_BIN;
    o.input = "/\r";
    e2e::Started editor(dir.path(), o);
    // The lister may start only once the first directory is on the screen. Started earlier, it
    // could finish before the editor had opened the table and the test would prove nothing.
    ASSERT_TRUE(editor.WaitFor([&editor] { return editor.ScreenShows("1 of 3"); }));

    e2e::RunResult lister = e2e::RunVantrix(dir.path(), {"/Q"});
    // Read while the editor is still running. Both programs write to this log, so the line is
    // searched for and the whole is not compared.
    const std::string log = e2e::LogWithoutTimes(e2e::ReadFile(dir / "VANTRIX.LOG"));
    EXPECT_EQ(lister.status, 0) << log << lister.err;
    EXPECT_NE(log.find("   Number of directories is: 3\r\n"), std::string::npos) << log;

    // Q leaves the walk with nothing chosen and "-" leaves the editor.
    editor.Type("Q-");
    editor.CloseInput();
    const int status = editor.Wait();
    // Wait gives the raw wait status, in which an exit code is only meaningful after a normal
    // exit, hence the first test.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(e2e::ReadFile(dir / "VANTRIX.INC"), kOld);
  }
}

}  // namespace
