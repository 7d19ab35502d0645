// Faults around a run of the built lister: a read-only log, BBS files locked by another node, a
// directory that grows while it is listed, a disk that fills up, and a run ended by a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/mini_bbs.h"

namespace {

namespace fs = std::filesystem;
using e2e::Crlf;

const std::string kOldReport = "Old report\r\n";
const std::string kOpened = "\n[Vantrix v2.10 log file opened: <time>]\n";
const std::string kEarly = "\n 0 files processed -- 0k bytes\nTotal time to run: 0 min., 1 sec.\n";
const std::string kError = "[Log file closed (error): <time>]\n";
const std::string kSharing =
    "   File sharing has been successfully implemented.\n   Multitasker being used is: NO MULTITASKER\n";

// Another process holding an exclusive flock on a file, as another node opening it deny-read/write
// would, until this object goes away.
class LockHolder {
 public:
  explicit LockHolder(const fs::path& file) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      int fd = open(file.c_str(), O_RDONLY);
      char ok = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'L' : 'E';
      if (write(ready[1], &ok, 1) != 1) _exit(1);
      char c;
      while (read(release[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char c = 0;
    locked_ = pid_ > 0 && read(ready[0], &c, 1) == 1 && c == 'L';
    close(ready[0]);
  }
  ~LockHolder() {
    if (release_ >= 0) close(release_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

// ---- The log cannot be written.

// Root writes through any permission bits: the lister runs as an ordinary user whose BBS it is.
TEST(Faults, ReadOnlyLogEndsWithStatusOneAndWritesNothing) {
  e2e::TempDir outer;
  const fs::path dir = outer / "BBS";
  minibbs::Bbs bbs = minibbs::Small();
  bbs.files["VANTRIX.LST"] = kOldReport;
  bbs.files["VANTRIX.LOG"] = "Old log\r\n";
  bbs.Write(dir);
  ASSERT_NO_FATAL_FAILURE(e2e::GiveToOrdinaryUser(dir));
  fs::permissions(dir / "VANTRIX.LOG", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  minibbs::Outcome o = minibbs::RunIn(dir, minibbs::AsOrdinaryUser(outer.path(), {}));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(e2e::ReadFile(dir / "VANTRIX.LOG"), "Old log\r\n");
  EXPECT_TRUE(o.written.empty());
  EXPECT_TRUE(o.removed.empty());
  EXPECT_NE(o.run.screens.find("Unknown error opening log file!"), std::string::npos);
}

// ---- Files locked by another node while file sharing is on.

struct LockCase {
  std::string name;
  std::string locked;  // relative path
  std::vector<std::string> args;
  bool share_in_settings;
  int status;
  std::string log;  // empty: checked through `log_has` instead
  std::string log_has;
  std::vector<std::string> listed;      // names the report lists
  std::vector<std::string> not_listed;  // names it does not
};
void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class FaultLocked : public ::testing::TestWithParam<LockCase> {};

TEST_P(FaultLocked, FailsAtOnceWithItsReason) {
  const LockCase& lc = GetParam();
  e2e::TempDir dir;
  minibbs::Bbs bbs = minibbs::Small();
  bbs.ini.Share = lc.share_in_settings ? 1 : 0;
  bbs.files["VANTRIX.LST"] = kOldReport;
  bbs.Write(dir.path());
  LockHolder lock(dir / lc.locked);
  ASSERT_TRUE(lock.locked());
  minibbs::Outcome o = minibbs::RunIn(dir.path(), lc.args);
  EXPECT_EQ(o.status, lc.status);
  if (!lc.log.empty()) {
    EXPECT_EQ(o.log, Crlf(lc.log));
  }
  if (!lc.log_has.empty()) {
    EXPECT_NE(o.log.find(Crlf(lc.log_has)), std::string::npos) << o.log;
  }
  const std::string report = e2e::ReadFile(dir / "VANTRIX.LST");
  if (lc.status != 0) {
    EXPECT_EQ(report, kOldReport);
  }
  for (const std::string& name : lc.listed) EXPECT_NE(report.find(name), std::string::npos) << name;
  for (const std::string& name : lc.not_listed) EXPECT_EQ(report.find(name), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FaultLocked,
    ::testing::Values(
        LockCase{"DirectoryTable", "DATA/DIRS.DAT", {}, true, 30,
                 kOpened + kSharing + "   Opening VANTRIX.LST in create mode.\n" + kEarly +
                     "!!! Shutting down: Reason #30 - Unable to open DATA\\DIRS.DAT!\n" + kError,
                 "", {}, {}},
        LockCase{"ConfigDat", "CONFIG.DAT", {}, true, 5,
                 kOpened + kEarly + "!!! Shutting down: Reason #5 - Error reading CONFIG.DAT!\n" + kError, "", {}, {}},
        // Sharing switched on by /2: the locked directory is skipped and the others are listed.
        LockCase{"DirFile",
                 "DATA/UPLOADS.DIR",
                 {"/2"},
                 false,
                 0,
                 "",
                 "/2 toggle (Enable file sharing)\n" + kSharing +
                     "   Opening VANTRIX.LST in create mode.\n   Number of directories is: 3\n"
                     "!!!Error opening DATA\\UPLOADS.DIR for reading, skipping to next directory.\n"
                     "\xF9\xF9\xF9Processing: PICS\n",
                 {"SUNSET  .GIF", "DOOM    .ZIP"},
                 {"ABC     .ZIP", "Directory Name : Uploads"}}),
    [](const ::testing::TestParamInfo<LockCase>& i) { return i.param.name; });

// ---- A directory growing while it is listed.

constexpr int kOriginals = 20000;
constexpr int kMostAppended = 30000;

std::string Name(char first, int n) {
  std::string digits = std::to_string(n);
  return first + std::string(7 - digits.size(), '0') + digits + ".ZIP";
}

std::string EntryLine(const std::string& name, const std::string& description) {
  return name + "  1k     " + description + std::string(59 - description.size(), ' ');
}

// Appends, until released or kMostAppended records are written: a late .EXT entry for one of the
// originals that had none (F1, F4, F7, ...), the .EXT entry of a new file, its .DIR record, then
// the new count in the .DIR header, so that a reader that sees the count sees the record.
class Appender {
 public:
  explicit Appender(const fs::path& data) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      fcntl(release[0], F_SETFL, O_NONBLOCK);
      int dir = open((data / "GROW.DIR").c_str(), O_WRONLY | O_APPEND);
      int header = open((data / "GROW.DIR").c_str(), O_WRONLY);
      int ext = open((data / "GROW.EXT").c_str(), O_WRONLY | O_APPEND);
      for (int i = 1; i <= kMostAppended; ++i) {
        const std::string name = Name('W', i);
        std::string entry;
        if (3 * (i - 1) + 1 <= kOriginals) {
          const std::string late = Name('F', 3 * (i - 1) + 1);
          entry = bbswriter::EncodeExt({late, bbswriter::ExtText({"Late text of " + late}), {}});
        }
        entry += bbswriter::EncodeExt({name, bbswriter::ExtText({"Text of " + name}), {}});
        const std::string record = bbswriter::EncodeUploads(minibbs::File(name, "Added while listing", 1024));
        uint32_t count = static_cast<uint32_t>(kOriginals + i);
        unsigned char le[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                               static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
        if (write(ext, entry.data(), entry.size()) != static_cast<ssize_t>(entry.size()) ||
            write(dir, record.data(), record.size()) != static_cast<ssize_t>(record.size()) ||
            pwrite(header, le, 4, 140) != 4)
          _exit(1);
        if (i == 1 && write(ready[1], "R", 1) != 1) _exit(1);
        char c;
        if (read(release[0], &c, 1) == 0) break;  // released
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char c = 0;
    started_ = pid_ > 0 && read(ready[0], &c, 1) == 1;
    close(ready[0]);
  }
  // Stops the writer; false when it failed.
  bool Stop() {
    if (release_ >= 0) close(release_);
    release_ = -1;
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return false;
  }
  ~Appender() { Stop(); }
  bool started() const { return started_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool started_ = false;
};

TEST(Faults, DirectoryGrowingWhileListedGivesAConsistentReport) {
  e2e::TempDir dir;
  minibbs::Bbs bbs;
  minibbs::Directory grow = minibbs::Dir("Growing", "GROW", "FILES\\GROW\\", {});
  for (int i = 1; i <= kOriginals; ++i) {
    grow.files.push_back(minibbs::File(Name('F', i), "Original file", 1024));
    if (i % 3 == 0) grow.ext.push_back({Name('F', i), bbswriter::ExtText({"Text of " + Name('F', i)}), {}});
  }
  bbs.dirs = {grow};
  bbs.ini.Extended = 1;
  bbs.ini.Share = 1;
  bbs.Write(dir.path());

  Appender appender(dir / "DATA");
  ASSERT_TRUE(appender.started());
  e2e::RunResult r = e2e::RunVantrix(dir.path(), {});
  ASSERT_TRUE(appender.Stop());
  ASSERT_EQ(r.status, 0);

  // Walk the listing: each line is the entry of the next original, or of the next appended record,
  // or the extended line of the entry above it: always there for an original written with one,
  // never for F2, F5, ..., and for a late or appended entry there when the index had already seen
  // it (the index looks again when a lookup misses).
  const std::vector<std::string> lines = e2e::Lines(e2e::ReadFile(dir / "VANTRIX.LST"));
  size_t at = 0;
  while (at < lines.size() && lines[at] != std::string(78, '\xC4')) ++at;
  ASSERT_LT(at, lines.size());
  int originals = 0, appended = 0, appended_with_text = 0, late_texts = 0;
  for (++at; at < lines.size() && !lines[at].empty(); ++at) {
    const bool is_original = originals < kOriginals;
    const std::string name = is_original ? Name('F', originals + 1) : Name('W', appended + 1);
    ASSERT_EQ(lines[at], EntryLine(name, is_original ? "Original file" : "Added while listing")) << "line " << at;
    const bool late = is_original && (originals + 1) % 3 == 1;
    const std::string text = std::string(21, ' ') + (late ? "Late text of " : "Text of ") + name;
    const bool has_text = at + 1 < lines.size() && lines[at + 1] == text;
    if (is_original) {
      ++originals;
      if (late)
        late_texts += has_text;
      else
        ASSERT_EQ(has_text, originals % 3 == 0) << name;
    } else {
      ++appended;
      appended_with_text += has_text;
    }
    at += has_text;
  }
  EXPECT_EQ(originals, kOriginals);
  ASSERT_LT(at + 2, lines.size());
  EXPECT_EQ(lines[at + 2], "Total Number of Files Listed: " + std::to_string(originals + appended));
  std::printf("[ grown    ] %d records appended before the count was read, %d of them with their text; "
              "%d late texts found\n",
              appended, appended_with_text, late_texts);
}

// ---- The disk fills up.

TEST(Faults, AppendingToAReportOnAFullDiskKeepsItAndFails) {
  // The old report already reaches past the file limit, so nothing more fits into it.
  e2e::TempDir dir, scratch;
  minibbs::Bbs bbs = minibbs::Small();
  const std::string old(20000, 'o');
  bbs.files["VANTRIX.LST"] = old;
  bbs.Write(dir.path());
  e2e::RunOptions o;
  o.args = {"/+"};
  o.binary = minibbs::Wrapper(scratch.path(), "limited", "trap '' XFSZ; ulimit -f 8");
  minibbs::Outcome out = minibbs::RunIn(dir.path(), o);
  EXPECT_EQ(out.status, 34);
  EXPECT_EQ(e2e::ReadFile(dir / "VANTRIX.LST"), old);
  EXPECT_NE(out.log.find(Crlf("!!! Shutting down: Reason #34 - Error writing VANTRIX.LST!\n")), std::string::npos)
      << out.log;
}

TEST(Faults, EditorSavingOnAFullDiskLeavesTheSettingsAsTheyWere) {
  // /C runs the real editor beside the lister through an interpreter that lets the editor write no
  // byte at all and records its exit status; the editor is told to change two settings and save.
  e2e::TempDir dir, scratch;
  minibbs::Bbs bbs = minibbs::Small();
  bbs.ini.ReservedNumber = 4242;
  bbs.ini.Extended = 1;
  bbs.Write(dir.path());
  const std::string old_ini = e2e::ReadFile(dir / "VANTRIX.INI");
  const fs::path comspec = scratch / "fullsh";
  bbswriter::WriteFile(comspec, "#!/bin/sh\n( trap '' XFSZ; ulimit -f 0; exec /bin/sh \"$@\" )\necho $? >EDITOR.STATUS\n");
  fs::permissions(comspec, fs::perms::owner_all);
  e2e::RunOptions o;
  o.args = {"/C"};
  o.input = "DE*";
  o.env["COMSPEC"] = comspec.string();
  minibbs::Outcome out = minibbs::RunIn(dir.path(), o);
  EXPECT_EQ(out.status, 0);  // the lister does not look at the editor's exit status
  EXPECT_EQ(e2e::ReadFile(dir / "VANTRIX.INI"), old_ini);
  EXPECT_EQ(out.written, (minibbs::Tree{{"EDITOR.STATUS", "33\n"}}));
  EXPECT_EQ(out.log, Crlf(kOpened + "/C switch (Execute VTXCFG.EXE)\n" + kOpened + kEarly +
                          "[Log file closed (finished): <time>]\n"));
}

// ---- A signal in the middle of a run.

// The lister started in `folder`, headless, with the test environment.
pid_t StartLister(const fs::path& folder) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(folder.c_str()) != 0) _exit(126);
  int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, 0);
  dup2(null_fd, 1);
  dup2(null_fd, 2);
  setenv("TZ", "UTC", 1);
  setenv("COMSPEC", "/bin/sh", 1);
  setenv("VANTRIX_NODELAY", "1", 1);
  setenv("VANTRIX_CLOCK", std::to_string(e2e::kClock).c_str(), 1);
  execl(VANTRIX_BIN, VANTRIX_BIN, static_cast<char*>(nullptr));
  _exit(127);
}

// Temporary copies of the report (".VANTRIX.LST.xxxxxx") in the folder.
std::vector<std::string> TemporaryReports(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(".VANTRIX.LST.", 0) == 0) found.push_back(e.path().filename().string());
  return found;
}

struct Interrupted {
  int signal_number = 0;
  int wait_status = 0;
  std::string report;
  std::vector<std::string> temporary;
};

// A run of a large BBS, with FILES.BBS lists, whose last directory's list is a FIFO that the test
// holds open and never reads (a pipe of one page): the run waits for that list to be written before
// its report is put in place, so it is always in the middle when the signal comes, with the new
// report on disk.
Interrupted InterruptRun(int signal_number) {
  Interrupted result;
  result.signal_number = signal_number;
  e2e::TempDir dir;
  e2e::MakeBbs(dir.path(), {"--dirs", "300", "--files", "300"});
  bbswriter::WriteFile(dir / "VANTRIX.LST", kOldReport);
  bbswriter::IniValues ini;
  ini.FileBBS = 1;
  bbswriter::WriteFile(dir / "VANTRIX.INI", bbswriter::IniText(ini));
  const fs::path last_list = dir / "FILES" / "DIR00300" / "DIR00300.BBS";
  int reader = -1;
  if (mkfifo(last_list.c_str(), 0644) != 0 || (reader = open(last_list.c_str(), O_RDONLY | O_NONBLOCK)) < 0 ||
      fcntl(reader, F_SETPIPE_SZ, 4096) < 0) {
    ADD_FAILURE() << "FIFO " << last_list;
    return result;
  }
  pid_t pid = StartLister(dir.path());
  // Wait until a temporary report holds data, or the run has ended on its own.
  for (;;) {
    bool started = false;
    for (const std::string& t : TemporaryReports(dir.path())) {
      std::error_code ec;
      if (fs::file_size(dir / t, ec) > 0 && !ec) started = true;
    }
    if (started || waitpid(pid, &result.wait_status, WNOHANG) == pid) break;
    usleep(1000);
  }
  kill(pid, signal_number);
  waitpid(pid, &result.wait_status, 0);
  close(reader);
  result.report = e2e::ReadFile(dir / "VANTRIX.LST");
  result.temporary = TemporaryReports(dir.path());
  return result;
}

class FaultSignal : public ::testing::TestWithParam<int> {};

TEST_P(FaultSignal, LeavesTheOldReportInPlace) {
  Interrupted r = InterruptRun(GetParam());
  EXPECT_TRUE(WIFSIGNALED(r.wait_status) && WTERMSIG(r.wait_status) == GetParam()) << r.wait_status;
  EXPECT_EQ(r.report, kOldReport);
}

TEST_P(FaultSignal, LeavesNoTemporaryReport) {
  Interrupted r = InterruptRun(GetParam());
  ASSERT_TRUE(WIFSIGNALED(r.wait_status));
  EXPECT_TRUE(r.temporary.empty()) << r.temporary.front();
}

INSTANTIATE_TEST_SUITE_P(TermAndHup, FaultSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(i.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

}  // namespace
