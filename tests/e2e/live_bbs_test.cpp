// Whole runs on a BBS in use: no output is written over a file the BBS or the run reads, a replaced
// file keeps what the sysop made of it (link, owner, mode), NUL is the null device, paths stay on
// their drive, and a FIFO or device where a file is read holds nothing up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/door.h"
#include "tests/support/e2e.h"
#include "tests/support/mini_bbs.h"
#include "tools/bbs_writer.h"

namespace {

namespace fs = std::filesystem;
using e2e::Crlf;

std::string Refused(const std::string& output, const std::string& file = "") {
  if (file.empty()) return "ERR: " + output + " is read by the BBS or Vantrix -- not written over!\r\n";
  return "ERR: " + output + " is " + file + ", read by the BBS or Vantrix -- not written over!\r\n";
}

// ---- Outputs never replace inputs

struct RefusedCase {
  std::string name;
  std::vector<std::string> args;
  std::function<void(const fs::path&)> setup;  // after the standard small BBS is written
  int status;
  std::string log_has;    // consecutive lines of the log
  std::string untouched;  // the file the output named, as a relative path
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class OutputOverInput : public ::testing::TestWithParam<RefusedCase> {};

// The board as WWIV 5 keeps it: config.json instead of CONFIG.DAT, and dirs.json as the table.
void WriteWwiv5Files(const fs::path& d) {
  fs::remove(d / "CONFIG.DAT");
  bbswriter::WriteFile(d / "config.json", "{\"config\": {\"datadir\": \"DATA\\\\\", \"systemname\": \"Five\"}}");
  bbswriter::WriteFile(d / "DATA" / "dirs.json", "{\"dirs\": [{\"name\": \"Pictures\", \"filename\": \"PICS\"}]}");
}

// The failure of an output that cannot be opened, after the refusal.
const std::string kReason28 = "!!! Shutting down: Reason #28 - Unknown error opening ";
const std::string kReason13 = "!!! Shutting down: Reason #13 - Error creating ";

TEST_P(OutputOverInput, IsRefusedAndTheFileStaysAsItWas) {
  const RefusedCase& c = GetParam();
  e2e::TempDir dir;
  minibbs::Small().Write(dir.path());
  bbswriter::WriteFile(dir / "VANTRIX.LOG", "The log's history\r\n");
  if (c.setup) c.setup(dir.path());
  const std::string before = e2e::ReadFile(dir / c.untouched);
  minibbs::Outcome o = minibbs::RunIn(dir.path(), c.args);
  EXPECT_EQ(o.status, c.status);
  const std::string log = e2e::ReadFile(dir / "VANTRIX.LOG");
  EXPECT_NE(log.find(c.log_has), std::string::npos) << c.log_has << "\n---\n" << log;
  EXPECT_NE(log.find(c.status == 28 ? kReason28 : kReason13), std::string::npos) << log;
  if (c.untouched == "VANTRIX.LOG") {
    EXPECT_EQ(log.rfind(before, 0), 0u) << log;
  } else {
    EXPECT_EQ(e2e::ReadFile(dir / c.untouched), before) << c.untouched;
  }
  EXPECT_FALSE(o.written.count("VANTRIX.LST"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputOverInput,
    ::testing::Values(
        RefusedCase{"ReportOverConfigDat", {"/OCONFIG.DAT"}, {}, 28,
                    "   Opening CONFIG.DAT in create mode.\r\n" + Refused("CONFIG.DAT"), "CONFIG.DAT"},
        RefusedCase{"ReportOverDirsDat", {"/ODATA\\DIRS.DAT"}, {}, 28,
                    Refused("DATA\\DIRS.DAT") + "\r\n 0 files processed", "DATA/DIRS.DAT"},
        RefusedCase{"ReportOverADirFile", {"/ODATA\\UPLOADS.DIR"}, {}, 28,
                    Refused("DATA\\UPLOADS.DIR") + "\r\n 0 files processed", "DATA/UPLOADS.DIR"},
        RefusedCase{"ReportOverAnExtFileOfAnotherCase", {"/ODATA\\UPLOADS.EXT"},
                    [](const fs::path& d) { fs::rename(d / "DATA" / "UPLOADS.EXT", d / "DATA" / "uploads.ext"); }, 28,
                    Refused("DATA\\UPLOADS.EXT"), "DATA/uploads.ext"},
        RefusedCase{"ReportOverTheSettings", {"/OVANTRIX.INI"}, {}, 28,
                    Refused("VANTRIX.INI") + "\r\n 0 files processed -- 0k bytes\r\n", "VANTRIX.INI"},
        RefusedCase{"ReportOverTheInclusionFileRead", {"/OVANTRIX.INC"}, {}, 28,
                    Refused("VANTRIX.INC"), "VANTRIX.INC"},
        RefusedCase{"ReportOverTheInclusionFileOfI", {"/IMINE", "/OMINE.INC"},
                    [](const fs::path& d) { bbswriter::WriteFile(d / "MINE.INC", "PICS\r\n"); }, 28,
                    Refused("MINE.INC"), "MINE.INC"},
        RefusedCase{"ReportOverTheLog", {"/OVANTRIX.LOG"}, {}, 28,
                    Refused("VANTRIX.LOG") + "\r\n 0 files processed -- 0k bytes\r\n", "VANTRIX.LOG"},
        RefusedCase{"AppendedReportOverDirsDat", {"/+", "/ODATA\\DIRS.DAT"}, {}, 28,
                    "   Opening DATA\\DIRS.DAT in append mode.\r\n" + Refused("DATA\\DIRS.DAT"), "DATA/DIRS.DAT"},
        RefusedCase{"ReportThroughALink", {"/OLINK.LST"},
                    [](const fs::path& d) { fs::create_symlink("CONFIG.DAT", d / "LINK.LST"); }, 28,
                    Refused("LINK.LST", "CONFIG.DAT") + "\r\n 0 files processed", "CONFIG.DAT"},
        RefusedCase{"ReportThroughAHardLink", {},
                    [](const fs::path& d) { fs::create_hard_link(d / "DATA" / "PICS.DIR", d / "VANTRIX.LST"); }, 28,
                    Refused("VANTRIX.LST", "DATA\\PICS.DIR"), "DATA/PICS.DIR"},
        RefusedCase{"ReportThroughDotDot", {"/OFILES\\UP\\..\\..\\DATA\\DIRS.DAT"}, {}, 28,
                    Refused("FILES\\UP\\..\\..\\DATA\\DIRS.DAT", "DATA\\DIRS.DAT"), "DATA/DIRS.DAT"},
        RefusedCase{"ReportOverTheChainFile", {"/.", "/OCHAIN.TXT"},
                    [](const fs::path& d) { bbswriter::WriteFile(d / "CHAIN.TXT", door::ChainFile("A CALLER", 0, 0)); },
                    28, Refused("CHAIN.TXT") + "\r\n 0 files processed", "CHAIN.TXT"},
        RefusedCase{"InclusionFileOverConfigDat", {"/A!CONFIG.DAT"}, {}, 13,
                    Refused("CONFIG.DAT") + "ERROR: Could not open INC for writing!\r\n", "CONFIG.DAT"},
        RefusedCase{"InclusionFileOverTheSettings", {"/A!VANTRIX.INI"}, {}, 13,
                    Refused("VANTRIX.INI") + "ERROR: Could not open INC for writing!\r\n", "VANTRIX.INI"},
        RefusedCase{"InclusionFileOfAOverADirFile", {"/ADATA\\PICS.DIR"}, {}, 13,
                    Refused("DATA\\PICS.DIR") + "ERROR: Could not open INC for writing!\r\n", "DATA/PICS.DIR"},
        RefusedCase{"ReportOverConfigJson", {"/Oconfig.json"}, WriteWwiv5Files, 28,
                    Refused("CONFIG.JSON"), "config.json"},
        RefusedCase{"ReportOverDirsJson", {"/ODATA\\dirs.json"}, WriteWwiv5Files, 28,
                    Refused("DATA\\DIRS.JSON") + "\r\n 0 files processed", "DATA/dirs.json"},
        RefusedCase{"InclusionFileOverDirsJson", {"/A!DATA\\dirs.json"}, WriteWwiv5Files, 13,
                    Refused("DATA\\DIRS.JSON") + "ERROR: Could not open INC for writing!\r\n", "DATA/dirs.json"}),
    [](const auto& info) { return info.param.name; });

// The inclusion file the run is to read is what /A and /A! make: it is not refused.
TEST(OutputOverInput, AnInclusionFileMayReplaceTheOneTheSettingsName) {
  e2e::TempDir dir;
  minibbs::Small().Write(dir.path());
  bbswriter::WriteFile(dir / "VANTRIX.INC", "PICS\r\n");
  minibbs::Outcome o = minibbs::RunIn(dir.path(), {"/A!"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(e2e::ReadFile(dir / "VANTRIX.INC"), "UPLOADS\r\nPICS\r\nCDROM\r\n");
}

// A FILES.BBS name that lands on a file the BBS reads (a directory whose path is the main folder,
// or the data folder) is refused for that directory; the others get their lists.
TEST(OutputOverInput, AFilesBbsOverABbsFileIsRefusedAndTheRunGoesOn) {
  struct Case {
    const char* name_switch;
    const char* uploads_path;
    std::string log_has;
    const char* untouched;
  } cases[] = {
      {"/FCONFIG.DAT", "C:\\", ">>> Creating C:\\CONFIG.DAT (FILES.BBS)\r\n" + Refused("C:\\CONFIG.DAT", "CONFIG.DAT"),
       "CONFIG.DAT"},
      {"/FVANTRIX.INI", ".\\", ">>> Creating .\\VANTRIX.INI (FILES.BBS)\r\n" + Refused(".\\VANTRIX.INI", "VANTRIX.INI"),
       "VANTRIX.INI"},
      {"/FDIRS.DAT", "DATA\\", ">>> Creating DATA\\DIRS.DAT (FILES.BBS)\r\n" + Refused("DATA\\DIRS.DAT"), "DATA/DIRS.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name_switch);
    e2e::TempDir dir;
    minibbs::Bbs bbs = minibbs::Small();
    bbs.dirs[0].rec.path = c.uploads_path;
    bbs.Write(dir.path());
    const std::string before = e2e::ReadFile(dir / c.untouched);
    e2e::RunOptions o;
    o.args = {c.name_switch};
    o.env["VANTRIX_DRIVE_C"] = dir.path().string();
    minibbs::Outcome out = minibbs::RunIn(dir.path(), o);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(e2e::ReadFile(dir / c.untouched), before);
    const std::string log = e2e::ReadFile(dir / "VANTRIX.LOG");
    EXPECT_NE(log.find(c.log_has), std::string::npos) << log;
    const std::string pics_list = std::string("FILES/PICS/") + (c.name_switch + 2);
    EXPECT_TRUE(out.written.count(pics_list)) << pics_list;
    EXPECT_TRUE(out.written.count("VANTRIX.LST"));
  }
}

// The editor's maker and its save refuse the same files.
TEST(OutputOverInput, TheEditorRefusesThemToo) {
  e2e::TempDir dir;
  minibbs::Small().Write(dir.path());
  const std::string config = e2e::ReadFile(dir / "CONFIG.DAT");
  e2e::RunResult r = e2e::RunEditor(dir.path(), "/\x1b" "config.dat\rx-");
  EXPECT_EQ(r.status, 0);
  std::string log = e2e::ReadFile(dir / "VANTRIX.LOG");
  EXPECT_NE(log.find(Refused("CONFIG.DAT") + "ERROR: Could not open temporary INC for writing!\r\n" +
                     "!!>ERROR CREATING INCLUSION FILE!\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(e2e::ReadFile(dir / "CONFIG.DAT"), config);

  // A settings file that is a link into the data folder, to a .DIR file not there yet.
  fs::remove(dir / "VANTRIX.INI");
  fs::create_symlink("DATA/NEWDIR.DIR", dir / "VANTRIX.INI");
  r = e2e::RunEditor(dir.path(), "*");
  EXPECT_EQ(r.status, 33);
  log = e2e::ReadFile(dir / "VANTRIX.LOG");
  EXPECT_NE(log.find(Refused("VANTRIX.INI", "DATA\\NEWDIR.DIR") + "Cannot create VANTRIX.INI -- Unknown cause!\r\n"),
            std::string::npos)
      << log;
  EXPECT_FALSE(fs::exists(dir / "DATA" / "NEWDIR.DIR"));
}

// ---- NUL, and replaced files keep what they were

TEST(NullDevice, NulAsTheReportMakesOnlyTheFilesBbsLists) {
  e2e::TempDir dir;
  minibbs::Small().Write(dir.path());
  for (const char* nul : {"/ONUL", "/Onul.lst", "/OFILES\\NUL"}) {
    SCOPED_TRACE(nul);
    minibbs::Outcome o = minibbs::RunIn(dir.path(), {nul, "/FF"});
    EXPECT_EQ(o.status, 0);
    std::vector<std::string> written;
    for (const auto& [path, bytes] : o.written) written.push_back(path);
    EXPECT_EQ(written, (std::vector<std::string>{"FILES/PICS/FILES.BBS", "FILES/UP/FILES.BBS"}));
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
      EXPECT_NE(e.path().stem().string().substr(0, 3), "NUL") << e.path();
    fs::remove(dir / "FILES" / "UP" / "FILES.BBS");
    fs::remove(dir / "FILES" / "PICS" / "FILES.BBS");
  }
}

// A report and a FILES.BBS that are links stay links, their targets get the new lists, and a root
// run keeps the owner (the BBS's user), group and mode of each.
TEST(ReplacedFiles, KeepLinksOwnersAndModes) {
  e2e::TempDir dir;
  minibbs::Small().Write(dir.path());
  fs::create_directories(dir / "PUBLIC");
  bbswriter::WriteFile(dir / "PUBLIC" / "ALLFILES.TXT", "old report");
  fs::create_symlink("PUBLIC/ALLFILES.TXT", dir / "VANTRIX.LST");
  bbswriter::WriteFile(dir / "FILES" / "UP" / "FILES.BBS", "old list");
  const bool root = geteuid() == 0;
  const uid_t uid = root ? 65534 : geteuid();
  const gid_t gid = root ? 65534 : getegid();
  for (const fs::path& p : {dir / "PUBLIC" / "ALLFILES.TXT", dir / "FILES" / "UP" / "FILES.BBS"}) {
    ASSERT_EQ(chown(p.c_str(), uid, gid), 0);
    ASSERT_EQ(chmod(p.c_str(), 0604), 0);
  }
  minibbs::Outcome o = minibbs::RunIn(dir.path(), {"/FF"});
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(fs::is_symlink(dir / "VANTRIX.LST"));
  EXPECT_NE(e2e::ReadFile(dir / "PUBLIC" / "ALLFILES.TXT").find("Total Number of Files Listed: "), std::string::npos);
  EXPECT_NE(e2e::ReadFile(dir / "FILES" / "UP" / "FILES.BBS").find("REPORT for Uploads"), std::string::npos);
  for (const fs::path& p : {dir / "PUBLIC" / "ALLFILES.TXT", dir / "FILES" / "UP" / "FILES.BBS"}) {
    struct stat st {};
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, uid) << p;
    EXPECT_EQ(st.st_gid, gid) << p;
    EXPECT_EQ(st.st_mode & 07777, 0604u) << p;
  }
}

// As an ordinary user, a report the user may write in a folder they may not make files in is
// written in place, as DOS would.
TEST(ReplacedFiles, AWritableReportInAFolderNoFileCanBeMadeInIsWrittenInPlace) {
  e2e::TempDir outer;
  const fs::path dir = outer / "BBS";
  fs::create_directories(dir);
  minibbs::Small().Write(dir);
  bbswriter::WriteFile(dir / "VANTRIX.LST", "old report");
  bbswriter::WriteFile(dir / "VANTRIX.LOG", "");
  for (const char* name : {"VANTRIX.LST", "VANTRIX.LOG"}) fs::permissions(dir / name, fs::perms::all);
  fs::permissions(outer.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  if (geteuid() != 0) fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
  struct stat before {};
  ASSERT_EQ(stat((dir / "VANTRIX.LST").c_str(), &before), 0);
  e2e::RunResult r = e2e::Run(dir, minibbs::AsOrdinaryUser(outer.path(), {}));
  EXPECT_EQ(r.status, 0) << r.err << e2e::ReadFile(dir / "VANTRIX.LOG");
  struct stat after {};
  ASSERT_EQ(stat((dir / "VANTRIX.LST").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  const std::string report = e2e::ReadFile(dir / "VANTRIX.LST");
  EXPECT_EQ(report.rfind("Vantrix v2.10 - A master file lister and more - REPORT:", 0), 0u) << report.substr(0, 80);
  EXPECT_NE(report.find("Total Number of Files Listed: "), std::string::npos);
  fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add);
}

// A leftover of a run that no longer lives is removed when the next run makes its report there;
// one of a live process (another node) stays.
TEST(ReplacedFiles, LeftoversOfDeadRunsAreRemoved) {
  e2e::TempDir dir;
  minibbs::Small().Write(dir.path());
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  const std::string dead_temp = ".VANTRIX.LST.vtx-" + std::to_string(dead) + "-k2Jd9Q";
  const std::string live_temp = ".VANTRIX.LST.vtx-" + std::to_string(getpid()) + "-Zq81mA";
  // The one-line inclusion file of /I:, a file of its run's own, left by a run killed with SIGKILL.
  const std::string dead_own = ".VANTRIX.$$$.vtx-" + std::to_string(dead);
  const std::string live_own = ".VANTRIX.$$$.vtx-" + std::to_string(getpid());
  bbswriter::WriteFile(dir / dead_temp, std::string(1 << 16, 'x'));
  bbswriter::WriteFile(dir / live_temp, "another node's report in the making");
  bbswriter::WriteFile(dir / dead_own, "UPLOADS\r\n");
  bbswriter::WriteFile(dir / live_own, "PICS\r\n");
  minibbs::Outcome o = minibbs::RunIn(dir.path(), std::vector<std::string>{});
  EXPECT_EQ(o.status, 0);
  EXPECT_FALSE(fs::exists(dir / dead_temp));
  EXPECT_TRUE(fs::exists(dir / live_temp));
  EXPECT_FALSE(fs::exists(dir / dead_own));
  EXPECT_TRUE(fs::exists(dir / live_own));
}

// ---- Paths stay on their drive

// ".." in a directory's path stops at the drive's root, and a path rooted without a drive letter is
// on the drive that holds the current folder: both lists land under the folder mapped as C:.
TEST(DrivePaths, ListsLandUnderTheMappedDrive) {
  e2e::TempDir drive;
  const fs::path dir = drive / "BBS";
  fs::create_directories(dir);
  minibbs::Bbs bbs = minibbs::Small();
  bbs.dirs[0].rec.path = "\\BBS\\FILES\\UP\\";
  bbs.dirs[1].rec.path = "C:\\BBS\\FILES\\..\\..\\..\\..\\BBS\\FILES\\PICS\\";
  bbs.Write(dir);
  e2e::RunOptions o;
  o.args = {"/FF", "/X"};
  o.env["VANTRIX_DRIVE_C"] = drive.path().string();
  minibbs::Outcome out = minibbs::RunIn(dir, o);
  EXPECT_EQ(out.status, 0);
  EXPECT_TRUE(out.written.count("FILES/UP/FILES.BBS"));
  EXPECT_TRUE(out.written.count("FILES/PICS/FILES.BBS"));
  // Found on disk, so listed with their sizes; the missing one is marked.
  const std::string report = out.written["VANTRIX.LST"];
  EXPECT_NE(report.find("ABC     .ZIP"), std::string::npos);
  EXPECT_NE(report.find(" N/A "), std::string::npos);
  EXPECT_EQ(e2e::ReadFile(dir / "VANTRIX.LOG").find("could not locate C:\\BBS\\FILES\\..\\..\\..\\..\\BBS\\FILES\\PICS\\SUNSET.GIF"),
            std::string::npos);
}

// ---- Nothing waits on a FIFO or reads a device

TEST(NotRegularFiles, AFifoAsADirFileIsAFileThatCannotBeOpened) {
  e2e::TempDir dir;
  minibbs::Small().Write(dir.path());
  fs::remove(dir / "DATA" / "UPLOADS.DIR");
  ASSERT_EQ(mkfifo((dir / "DATA" / "UPLOADS.DIR").c_str(), 0644), 0);  // no writer: an open would wait
  minibbs::Outcome o = minibbs::RunIn(dir.path(), std::vector<std::string>{});
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.log.find("!!!Error opening DATA\\UPLOADS.DIR for reading, skipping to next directory.\r\n"
                       "\xF9\xF9\xF9Processing: PICS\r\n"),
            std::string::npos)
      << o.log;
  EXPECT_NE(o.written["VANTRIX.LST"].find("SUNSET  .GIF"), std::string::npos);
}

TEST(NotRegularFiles, AChainFileThatIsADeviceEndsWithReasonFour) {
  e2e::TempDir dir;
  minibbs::Small().Write(dir.path());
  fs::create_symlink("/dev/zero", dir / "CHAIN.TXT");
  minibbs::Outcome o = minibbs::RunIn(dir.path(), {"/."});
  EXPECT_EQ(o.status, 4);
  EXPECT_NE(o.log.find("*>*>*> VANTRIX is executing from WWIV (Node 0 -- CHAIN.TXT)! <*<*<*\r\n"), std::string::npos);
  EXPECT_NE(o.log.find("!!! Shutting down: Reason #4 - Unknown error reading CHAIN.TXT\r\n"
                       "[Log file closed (error): <time>]\r\n"),
            std::string::npos)
      << o.log;
}

}  // namespace
