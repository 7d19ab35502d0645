// The file-existence tests (the listing-backed one answers as the stat-backed one), listings read
// ahead, and files written by the writer thread or made ahead.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_paths.h"
#include "platform/folder_cache.h"
#include "platform/folder_sizes.h"
#include "platform/in_file.h"
#include "platform/out_file.h"
#include "tests/support/e2e.h"

namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

struct ExistCase {
  const char* name;
  int want;  // 0 or ENOENT
};

TEST(ListedAttributes, AnswersAsTheStatOfEachName) {
  e2e::TempDir dir;
  const fs::path files = dir / "FILES";
  fs::create_directories(files / "Sub");
  Touch(files / "GAME.ZIP");
  Touch(files / "lower.txt");
  Touch(files / "Mixed.Arc");
  fs::create_symlink("GAME.ZIP", files / "LINK.ZIP");
  fs::create_symlink("NOWHERE", files / "DANGLE.ZIP");
  fs::create_symlink("Sub", files / "DIRLINK");

  const ExistCase cases[] = {
      {"GAME.ZIP", 0},        {"game.zip", 0},     {"LOWER.TXT", 0},   {"MIXED.ARC", 0},
      {"LINK.ZIP", 0},        {"link.zip", 0},     {"SUB", 0},         {"DIRLINK", 0},
      {"DANGLE.ZIP", ENOENT}, {"NOWHERE", ENOENT}, {"GAME", ENOENT},   {"GAME.ZIP.", ENOENT},
      {"MISSING.ZIP", ENOENT}, {"SUB\\GAME.ZIP", ENOENT},
  };
  for (const ExistCase& c : cases) {
    const std::string path = files.string() + "/" + c.name;
    EXPECT_EQ(dosfs::ListedAttributes(path), c.want) << c.name;
    EXPECT_EQ(dosfs::Attributes(path), c.want) << c.name;
  }
}

// The folder's listing is read once; a file the program itself writes there is seen afterwards.
TEST(ListedAttributes, SeesAFileWrittenIntoTheFolder) {
  e2e::TempDir dir;
  const std::string folder = dir.path().string() + "/";
  Touch(dir / "OLD.TXT");
  EXPECT_EQ(dosfs::ListedAttributes(folder + "OLD.TXT"), 0);
  EXPECT_EQ(dosfs::ListedAttributes(folder + "NEW.TXT"), ENOENT);
  auto out = dosfs::OutFile::Create(folder + "NEW.TXT");
  ASSERT_TRUE(out);
  out->Write("new");
  ASSERT_TRUE(out->Commit());
  EXPECT_EQ(dosfs::ListedAttributes(folder + "new.txt"), 0);
  EXPECT_FALSE(dosfs::Remove(folder + "NEW.TXT"));
  EXPECT_EQ(dosfs::ListedAttributes(folder + "NEW.TXT"), ENOENT);
}

}  // namespace

// A listing read ahead answers as one read when asked; after the program writes into the folder
// it is not used, read or being read.
TEST(ListedAttributes, ListingReadAheadIsDroppedWhenTheFolderChanges) {
  e2e::TempDir dir;
  const std::string folder = dir.path().string() + "/";
  Touch(dir / "OLD.TXT");
  dosfs::PrefetchListing(folder);
  EXPECT_EQ(dosfs::ListedAttributes(folder + "old.txt"), 0);
  EXPECT_EQ(dosfs::ListedAttributes(folder + "NEW.TXT"), ENOENT);

  dosfs::ForgetListings();
  dosfs::PrefetchListing(folder);
  auto out = dosfs::OutFile::Create(folder + "NEW.TXT");
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->Commit());
  EXPECT_EQ(dosfs::ListedAttributes(folder + "NEW.TXT"), 0);
}

namespace {
std::string ReadWhole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

// A copy and a rename made through the file layer are seen by the listing-backed test at once,
// with no listing forgotten by hand.
TEST(CopyFileAndRename, AreSeenByTheListingsAtOnce) {
  e2e::TempDir dir;
  const std::string folder = dir.path().string() + "/";
  std::ofstream(dir / "Default.Inc") << "ONE\n";
  EXPECT_EQ(dosfs::ListedAttributes(folder + "DEFAULT.TMP"), ENOENT);  // the listing is read now

  EXPECT_FALSE(dosfs::CopyFile(folder + "DEFAULT.INC", folder + "DEFAULT.TMP"));
  EXPECT_EQ(dosfs::ListedAttributes(folder + "DEFAULT.TMP"), 0);
  EXPECT_EQ(ReadWhole(dir / "DEFAULT.TMP"), "ONE\n");
  std::ofstream(dir / "Default.Inc") << "TWO\n";
  EXPECT_FALSE(dosfs::CopyFile(folder + "default.inc", folder + "default.tmp"));  // replaces it
  EXPECT_EQ(ReadWhole(dir / "DEFAULT.TMP"), "TWO\n");

  std::ofstream(dir / "Default.Inc") << "THREE\n";
  EXPECT_FALSE(dosfs::Rename(folder + "default.tmp", folder + "DEFAULT.INC"));  // replaces Default.Inc
  EXPECT_EQ(dosfs::ListedAttributes(folder + "DEFAULT.TMP"), ENOENT);
  EXPECT_EQ(dosfs::ListedAttributes(folder + "DEFAULT.INC"), 0);
  EXPECT_EQ(ReadWhole(dir / "Default.Inc"), "TWO\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  dosfs::PrefetchListing(folder);
  EXPECT_FALSE(dosfs::Rename(folder + "DEFAULT.INC", folder + "SUB.INC"));
  EXPECT_EQ(dosfs::ListedAttributes(folder + "SUB.INC"), 0);
  EXPECT_EQ(dosfs::ListedAttributes(folder + "DEFAULT.INC"), ENOENT);
}

// What cannot be copied, renamed or removed says why and leaves the files as they were.
TEST(CopyFileAndRename, FailuresSayWhyAndChangeNothing) {
  e2e::TempDir dir;
  const std::string folder = dir.path().string() + "/";
  std::ofstream(dir / "ONE.INC") << "one";
  struct Case {
    const char* what;
    std::error_code got;
    bool want_enoent;  // else any error
  };
  const Case cases[] = {
      {"copy of a missing file", dosfs::CopyFile(folder + "NONE.INC", folder + "TWO.INC"), true},
      {"copy from an unmapped drive", dosfs::CopyFile("Q:\\ONE.INC", folder + "TWO.INC"), true},
      {"copy to an unmapped drive", dosfs::CopyFile(folder + "ONE.INC", "Q:\\TWO.INC"), true},
      {"copy onto itself", dosfs::CopyFile(folder + "ONE.INC", folder + "one.inc"), false},
      {"rename of a missing file", dosfs::Rename(folder + "NONE.INC", folder + "TWO.INC"), true},
      {"rename to an unmapped drive", dosfs::Rename(folder + "ONE.INC", "Q:\\ONE.INC"), true},
      {"removal of a missing file", dosfs::Remove(folder + "NONE.INC"), true},
      {"removal on an unmapped drive", dosfs::Remove("Q:\\ONE.INC"), true},
      {"removal of a folder", dosfs::Remove(folder), false},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.got) << c.what;
    if (c.want_enoent) {
      EXPECT_EQ(c.got.value(), ENOENT) << c.what;
    }
  }
  EXPECT_EQ(ReadWhole(dir / "ONE.INC"), "one");
  EXPECT_FALSE(fs::exists(dir / "TWO.INC"));
}

// Written by the writer thread, buffer after buffer: small writes, lines made in place and writes
// larger than a buffer come out whole and in order, and replace the old file only at Commit.
TEST(OutFileInBackground, KeepsEveryByteInOrder) {
  e2e::TempDir dir;
  const fs::path target = dir / "BIG.LST";
  std::ofstream(target) << "old";
  auto out = dosfs::OutFile::Create(target.string());
  ASSERT_TRUE(out);
  out->WriteInBackground();
  std::string want;
  const std::string large(700 * 1024, 'L');
  for (int i = 0; i < 40000; ++i) {
    const std::string piece = "line " + std::to_string(i) + "\r\n";
    out->Write(piece);
    want += piece;
    char* room = out->Room(16);
    std::memcpy(room, "in place|unused", 15);
    out->Wrote(9);
    want += "in place|";
    if (i % 10000 == 0) {
      out->Write(large);
      want += large;
    }
  }
  EXPECT_EQ(ReadWhole(target), "old");
  ASSERT_TRUE(out->Commit());
  EXPECT_EQ(ReadWhole(target), want);
}

namespace {
// The hidden temporary files in a folder.
std::vector<std::string> Temporaries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().front() == '.') names.push_back(e.path().filename().string());
  return names;
}
}  // namespace

// A file made ahead is the one Create then writes: the old file's mode carries over and it replaces
// the old file at Commit. One never asked for is removed.
TEST(PrepareCreate, MadeAheadFileIsTheOneWrittenOrIsRemoved) {
  e2e::TempDir dir;
  const std::string folder = dir.path().string() + "/";
  std::ofstream(dir / "FILES.BBS") << "old";
  fs::permissions(dir / "FILES.BBS", fs::perms::owner_read | fs::perms::owner_write);

  dosfs::PrepareCreate(folder + "FILES.BBS");
  auto out = dosfs::OutFile::Create(folder + "FILES.BBS");
  ASSERT_TRUE(out);
  EXPECT_EQ(Temporaries(dir.path()).size(), 1u);
  out->Write("new");
  ASSERT_TRUE(out->Commit());
  EXPECT_EQ(ReadWhole(dir / "FILES.BBS"), "new");
  EXPECT_EQ(fs::status(dir / "FILES.BBS").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(Temporaries(dir.path()).empty());

  // Made ahead for one name, then another asked for: both end with nothing left behind.
  dosfs::PrepareCreate(folder + "A.BBS");
  auto b = dosfs::OutFile::Create(folder + "B.BBS");
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->Commit());
  dosfs::PrepareCreate(folder + "C.BBS");  // drops the one made for A.BBS
  dosfs::DropPreparedFile();
  EXPECT_TRUE(Temporaries(dir.path()).empty());
  EXPECT_FALSE(fs::exists(dir / "A.BBS"));

  // The name on disk in another case is the one replaced.
  std::ofstream(dir / "lower.bbs") << "old";
  dosfs::PrepareCreate(folder + "LOWER.BBS");
  auto lower = dosfs::OutFile::Create(folder + "LOWER.BBS");
  ASSERT_TRUE(lower);
  lower->Write("new");
  ASSERT_TRUE(lower->Commit());
  EXPECT_EQ(ReadWhole(dir / "lower.bbs"), "new");
  EXPECT_FALSE(fs::exists(dir / "LOWER.BBS"));

  // One that could not be made ahead (its folder came later) is made when asked for.
  dosfs::PrepareCreate(folder + "LATER/LIST.BBS");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the attempt ahead has failed by now
  fs::create_directory(dir / "LATER");
  auto later = dosfs::OutFile::Create(folder + "LATER/LIST.BBS");
  ASSERT_TRUE(later);
  ASSERT_TRUE(later->Commit());
  EXPECT_TRUE(fs::exists(dir / "LATER" / "LIST.BBS"));

  // A folder where the file should be fails as it does without a file made ahead.
  fs::create_directory(dir / "SUB.BBS");
  dosfs::PrepareCreate(folder + "SUB.BBS");
  int err = 0;
  EXPECT_FALSE(dosfs::OutFile::Create(folder + "SUB.BBS", &err));
  EXPECT_EQ(err, EISDIR);
}

// Sizes found by two threads answer as FileSize does for every kind of name: present, in another
// case, missing, a folder, a dangling link, and a name other than the one given ahead.
TEST(FolderSizes, AnswerAsFileSize) {
  e2e::TempDir dir;
  const fs::path files = dir / "FILES";
  fs::create_directories(files / "SUB");
  std::ofstream(files / "GAME.ZIP") << "12345";
  std::ofstream(files / "lower.txt") << "abc";
  fs::create_symlink("NOWHERE", files / "DANGLE.ZIP");
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back(i % 2 ? "F" + std::to_string(i) + ".ZIP" : "GAME.ZIP");
  for (int i = 0; i < 300; i += 2) std::ofstream(files / ("F" + std::to_string(i + 1) + ".ZIP")) << std::string(i, 'x');
  names.insert(names.end(), {"LOWER.TXT", "MISSING.ZIP", "SUB", "DANGLE.ZIP", "GAME.ZIP"});
  const std::string folder = files.string() + "/";
  // Asked at once (both threads answer), then after the search has had time to answer all.
  for (int pause_ms : {0, 100}) {
    dosfs::FolderSizes sizes(folder, names);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string asked = i + 1 == names.size() ? "LOWER.TXT" : names[i];  // the last one changed
      int want_err = 0, got_err = 0;
      const std::optional<uint64_t> want = dosfs::FileSize(folder + asked, &want_err);
      const std::optional<uint64_t> got = sizes.Size(i, asked, &got_err);
      EXPECT_EQ(got, want) << asked << " after " << pause_ms << " ms";
      if (!want) {
        EXPECT_EQ(got_err, want_err) << asked;
      }
    }
  }
}

// ---- DOS paths on the host

namespace {

// The current folder while it lives, put back after.
class InFolder {
 public:
  explicit InFolder(const fs::path& p) : old_(fs::current_path()) {
    fs::current_path(p);
    dosfs::ForgetListings();
  }
  ~InFolder() {
    fs::current_path(old_);
    dosfs::ForgetListings();
  }

 private:
  fs::path old_;
};

// An environment variable set while it lives.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Where the current folder is for a case: on drive E: (two folders below C:'s root, one below
// E:'s), or in a folder no mapped drive holds.
enum class Here { kOnDriveE, kOffTheDrives };

struct PathCase {
  Here here;
  const char* dos;     // "@" stands for the test's folder as DOS text (backslashes, no leading one)
  const char* host;    // HostPath: "@/..." under the test's folder, relative as it stands, or nullptr: none
  const char* output;  // where a file of that name is written (CreatableHost), in the same form
};

std::string Expand(const char* text, const std::string& with) {
  std::string out = text;
  if (size_t at = out.find('@'); at != std::string::npos) out.replace(at, 1, with);
  return out;
}

}  // namespace

// Drive letters (mapped with or without a final slash, in either case, or not mapped), separators,
// case, "." and ".." (never above a drive's root), rooted paths without a drive (on the drive that
// holds the current folder, the one mapped deepest, else from the host's root), and the NUL device.
TEST(HostPath, MapsDosPathsAsDosReadsThem) {
  e2e::TempDir dir;
  const fs::path c = dir / "c";
  fs::create_directories(c / "files" / "up");
  fs::create_directories(c / "bbs" / "node");
  fs::create_directories(c / "bbs" / "dl");
  Touch(c / "files" / "up" / "Game.Zip");
  fs::create_directories(dir / "d");
  fs::create_directories(dir / "elsewhere" / "deep");
  EnvVar drive_c("VANTRIX_DRIVE_C", c.string());
  EnvVar drive_d("VANTRIX_DRIVE_D", (dir / "d").string() + "/");
  EnvVar drive_e("VANTRIX_DRIVE_E", (c / "bbs").string());
  std::string dos_dir = dir.path().string().substr(1);
  for (char& ch : dos_dir)
    if (ch == '/') ch = '\\';

  const Here e = Here::kOnDriveE, off = Here::kOffTheDrives;
  const PathCase cases[] = {
      {e, "C:\\FILES\\UP\\", "@/c/files/up/", nullptr},
      {e, "c:\\files\\up\\GAME.ZIP", "@/c/files/up/Game.Zip", "@/c/files/up/Game.Zip"},
      {e, "C:/FILES/UP/game.zip", "@/c/files/up/Game.Zip", "@/c/files/up/Game.Zip"},
      {e, "C:\\FILES/up\\GAME.zip", "@/c/files/up/Game.Zip", "@/c/files/up/Game.Zip"},
      {e, "C:\\FILES\\UP\\NEW.ZIP", "@/c/files/up/NEW.ZIP", "@/c/files/up/NEW.ZIP"},
      {e, "C:\\FILES\\\\UP\\\\GAME.ZIP", "@/c/files/up/Game.Zip", "@/c/files/up/Game.Zip"},
      {e, "C:\\.\\FILES\\.\\UP\\", "@/c/files/up/", nullptr},
      {e, "C:\\FILES\\..\\FILES\\UP\\", "@/c/files/up/", nullptr},
      {e, "C:\\FILES\\..\\..\\..\\OUTSIDE\\", "@/c/OUTSIDE/", nullptr},
      {e, "C:\\..\\X.TXT", "@/c/X.TXT", "@/c/X.TXT"},
      {e, "C:..\\FILES", "@/c/files", "@/c/files"},
      {e, "C:\\", "@/c", "@/c"},
      {e, "D:\\NEW\\", "@/d/NEW/", nullptr},
      {e, "d:\\NEW.TXT", "@/d/NEW.TXT", "@/d/NEW.TXT"},
      {e, "Q:\\FILES\\", nullptr, nullptr},
      {e, "q:GAME.ZIP", nullptr, nullptr},
      // Rooted without a drive: on E:, which holds the current folder.
      {e, "\\DL\\", "@/c/bbs/dl/", nullptr},
      {e, "\\..\\..\\DL\\", "@/c/bbs/dl/", nullptr},
      {e, "\\NODE\\..\\DL", "@/c/bbs/dl", "@/c/bbs/dl"},
      // Relative: ".." climbs no higher than E:'s root (one folder up).
      {e, "..\\DL\\", "../dl/", nullptr},
      {e, "..\\..\\..\\DL\\", "../dl/", nullptr},
      {e, "SUB\\..\\X.TXT", "X.TXT", "X.TXT"},
      {e, ".\\", "./", nullptr},
      {e, "NODEFILE.TXT", "NODEFILE.TXT", "NODEFILE.TXT"},
      {e, "", "", nullptr},
      // No mapped drive holds the current folder: a rooted path is read from the host's root, and
      // ".." in a relative path is kept.
      {off, "\\@\\C\\FILES\\", "@/c/files/", nullptr},
      {off, "\\@\\ELSEWHERE\\", "@/elsewhere/", nullptr},
      {off, "..\\..\\X.TXT", "../../X.TXT", "../../X.TXT"},
      {off, "C:\\..\\X.TXT", "@/c/X.TXT", "@/c/X.TXT"},
      // The null device: NUL in any case, in any folder, with any extension, on any drive.
      {e, "NUL", "NUL", "/dev/null"},
      {e, "nul.lst", "nul.lst", "/dev/null"},
      {e, "C:\\FILES\\Nul.Txt", "@/c/files/Nul.Txt", "/dev/null"},
      {e, "Q:\\NUL", nullptr, "/dev/null"},
      {e, "NULL.TXT", "NULL.TXT", "NULL.TXT"},
      {e, "C:\\NUL\\X.TXT", "@/c/NUL/X.TXT", "@/c/NUL/X.TXT"},
  };
  for (const PathCase& pc : cases) {
    InFolder here(pc.here == e ? c / "bbs" / "node" : dir / "elsewhere" / "deep");
    const std::string dos = Expand(pc.dos, dos_dir);
    std::optional<std::string> host = dosfs::HostPath(dos);
    std::optional<std::string> output = dosfs::CreatableHost(dos, host);
    EXPECT_EQ(host.value_or("(none)"), pc.host ? Expand(pc.host, dir.path().string()) : "(none)") << dos;
    EXPECT_EQ(output.value_or("(none)"), pc.output ? Expand(pc.output, dir.path().string()) : "(none)") << dos;
  }
}

// ---- Files written whole: what the replaced file was stays

namespace {
std::string Written(const std::string& dos, const std::string& text, int* err = nullptr) {
  auto out = dosfs::OutFile::Create(dos, err);
  if (!out) return "(not created)";
  out->Write(text);
  return out->Commit() ? "committed" : "(not committed)";
}
}  // namespace

// A symbolic link stays a link and the file it ends on (in another folder) gets the text; no
// temporary file is left in either folder.
TEST(OutFileReplace, FollowsSymbolicLinks) {
  e2e::TempDir dir;
  fs::create_directories(dir / "real");
  std::ofstream(dir / "real" / "LIST.TXT") << "old";
  fs::create_symlink("real/LIST.TXT", dir / "FILES.BBS");
  fs::create_symlink("real/NEW.TXT", dir / "DANGLE.BBS");  // ends on a file not there yet
  fs::create_symlink("FILES.BBS", dir / "TWICE.BBS");
  const std::string folder = dir.path().string() + "/";
  const struct {
    const char* link;
    const char* target;
  } cases[] = {{"FILES.BBS", "real/LIST.TXT"}, {"DANGLE.BBS", "real/NEW.TXT"}, {"TWICE.BBS", "real/LIST.TXT"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Written(folder + c.link, std::string("via ") + c.link), "committed") << c.link;
    EXPECT_TRUE(fs::is_symlink(dir / c.link)) << c.link;
    EXPECT_EQ(ReadWhole(dir / c.target), std::string("via ") + c.link) << c.link;
  }
  EXPECT_TRUE(Temporaries(dir.path()).empty());
  EXPECT_TRUE(Temporaries(dir / "real").empty());
}

// The replacing file has the owner, group and mode of the file it replaces: a root run keeps a list
// owned by the BBS's user owned by that user.
TEST(OutFileReplace, KeepsOwnerGroupAndMode) {
  e2e::TempDir dir;
  const fs::path list = dir / "FILES.BBS";
  std::ofstream(list) << "old";
  const bool root = geteuid() == 0;
  const uid_t uid = root ? 65534 : geteuid();
  const gid_t gid = root ? 65534 : getegid();
  ASSERT_EQ(chown(list.c_str(), uid, gid), 0);
  ASSERT_EQ(chmod(list.c_str(), 0640), 0);
  EXPECT_EQ(Written(list.string(), "new"), "committed");
  struct stat st {};
  ASSERT_EQ(stat(list.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, uid);
  EXPECT_EQ(st.st_gid, gid);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadWhole(list), "new");
}

// A file of more than one hard link is written in place: every name of it has the new text.
TEST(OutFileReplace, WritesAFileOfSeveralLinksInPlace) {
  e2e::TempDir dir;
  std::ofstream(dir / "FILES.BBS") << "old, longer than the new text";
  fs::create_hard_link(dir / "FILES.BBS", dir / "OTHER.NAM");
  struct stat before {};
  ASSERT_EQ(stat((dir / "FILES.BBS").c_str(), &before), 0);
  EXPECT_EQ(Written((dir / "FILES.BBS").string(), "new"), "committed");
  struct stat after {};
  ASSERT_EQ(stat((dir / "FILES.BBS").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadWhole(dir / "OTHER.NAM"), "new");
  EXPECT_TRUE(Temporaries(dir.path()).empty());
}

// A FIFO is written in place, never replaced, and opened without waiting: with no reader the
// create fails at once. A character device is written in place too.
TEST(OutFileReplace, WritesFifosAndDevicesInPlace) {
  e2e::TempDir dir;
  const fs::path fifo = dir / "PIPE.LST";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  int err = 0;
  EXPECT_EQ(Written(fifo.string(), "x", &err), "(not created)");
  EXPECT_EQ(err, ENXIO);

  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(Written(fifo.string(), "through the pipe"), "committed");
  char buf[64] = {};
  EXPECT_EQ(read(reader, buf, sizeof buf), 16);
  EXPECT_EQ(std::string(buf), "through the pipe");
  close(reader);
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);

  // Root makes a null device of its own; anyone else reaches the system's through a link, which
  // they could not replace anyway.
  const fs::path device = dir / "DEVICE.LST";
  if (geteuid() == 0)
    ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  else
    fs::create_symlink("/dev/null", device);
  dosfs::ForgetListings();
  EXPECT_EQ(Written(device.string(), "gone"), "committed");
  EXPECT_EQ(fs::status(device).type(), fs::file_type::character);
  EXPECT_TRUE(Temporaries(dir.path()).empty());
}

// "NUL" in any case, with a folder or an extension, is the null device: nothing is made on disk.
TEST(OutFileReplace, NulIsTheNullDevice) {
  e2e::TempDir dir;
  fs::create_directories(dir / "c" / "files");
  EnvVar drive("VANTRIX_DRIVE_C", (dir / "c").string());
  InFolder here(dir.path());
  for (const char* name : {"NUL", "nul", "Nul.Lst", "C:\\FILES\\NUL", "c/files/nul.bbs", "NUL."}) {
    EXPECT_EQ(Written(name, "nothing"), "committed") << name;
    auto appended = dosfs::OutFile::Append(name);
    ASSERT_TRUE(appended) << name;
    appended->Write("nothing");
    EXPECT_TRUE(appended->Commit()) << name;
  }
  EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
  size_t entries = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) entries += e.is_directory() ? 0 : 1;
  EXPECT_EQ(entries, 0u);
  // Names that only begin like it are files.
  EXPECT_EQ(Written("NULL.TXT", "a file"), "committed");
  EXPECT_EQ(ReadWhole(dir / "NULL.TXT"), "a file");
}

// ---- Temporary files: a recognisable name, and those of runs no longer alive are removed

TEST(OutFileTemporary, NamedForTheFileAndTheProcess) {
  e2e::TempDir dir;
  auto out = dosfs::OutFile::Create((dir / "VANTRIX.LST").string());
  ASSERT_TRUE(out);
  std::vector<std::string> temps = Temporaries(dir.path());
  ASSERT_EQ(temps.size(), 1u);
  const std::string lead = ".VANTRIX.LST.vtx-" + std::to_string(getpid()) + "-";
  EXPECT_EQ(temps[0].rfind(lead, 0), 0u) << temps[0];
  EXPECT_EQ(temps[0].size(), lead.size() + 6) << temps[0];
  out->Discard();
  EXPECT_TRUE(Temporaries(dir.path()).empty());
}

// Before a file is first made in a folder, the temporary files of processes that no longer live are
// removed; those of a live process (another node at work) and other hidden files stay. The folder
// is searched when the file is new, or when the folder changed after the file was put in place.
TEST(OutFileTemporary, LeftoversOfDeadRunsAreRemoved) {
  for (bool replacing : {false, true}) {
    SCOPED_TRACE(replacing ? "replacing a file" : "a new file");
    e2e::TempDir dir;
    if (replacing) std::ofstream(dir / "NEW.LST") << "old";
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string dead_temp = ".VANTRIX.LST.vtx-" + std::to_string(dead) + "-aB3xYz";
    const std::string live_temp = ".FILES.BBS.vtx-1-Qw3rTy";  // init lives as long as the system
    const std::string dead_own = ".X.vtx-" + std::to_string(dead);  // a file of a dead run's own
    const std::vector<std::string> kept = {live_temp, ".hidden", ".VANTRIX.LST.aB3xYz",
                                           ".X.vtx-" + std::to_string(dead) + "-toolong1", ".X.vtx-1",
                                           ".X.vtx-" + std::to_string(dead) + "x"};
    for (const std::string& name : kept) std::ofstream(dir / name) << "keep";
    std::ofstream(dir / dead_temp) << "leftover";
    std::ofstream(dir / dead_own) << "leftover";
    fs::create_directory(dir / ("." + std::string("D.vtx-") + std::to_string(dead) + "-folder"));
    if (replacing) {
      // The leftovers came after the list was put in place: on a coarse clock that may be the same
      // instant, so the folder is dated a second later, as the next moment it changes would be.
      struct stat list {};
      ASSERT_EQ(stat((dir / "NEW.LST").c_str(), &list), 0);
      struct timespec times[2] = {{0, UTIME_OMIT}, {list.st_ctim.tv_sec + 1, list.st_ctim.tv_nsec}};
      ASSERT_EQ(utimensat(AT_FDCWD, dir.path().c_str(), times, 0), 0);
    }
    dosfs::ForgetListings();
    EXPECT_EQ(Written((dir / "NEW.LST").string(), "new"), "committed");
    EXPECT_FALSE(fs::exists(dir / dead_temp));
    EXPECT_FALSE(fs::exists(dir / dead_own));
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(fs::is_directory(dir / ("." + std::string("D.vtx-") + std::to_string(dead) + "-folder")));
  }
}

// ---- Reading: only regular files are data, and no open waits

TEST(InFileOpen, OnlyARegularFileOpensAndNothingWaits) {
  e2e::TempDir dir;
  std::ofstream(dir / "DATA.DIR") << "records";
  ASSERT_EQ(mkfifo((dir / "FIFO.DIR").c_str(), 0644), 0);  // no writer: a blocking open would wait for ever
  fs::create_directory(dir / "FOLDER.DIR");
  fs::create_symlink("/dev/zero", dir / "ZERO.DIR");
  fs::create_symlink("FIFO.DIR", dir / "LINK.DIR");
  fs::create_symlink("DATA.DIR", dir / "GOOD.DIR");
  const struct {
    const char* name;
    bool opens;
  } cases[] = {{"DATA.DIR", true}, {"GOOD.DIR", true},   {"FIFO.DIR", false},
               {"FOLDER.DIR", false}, {"ZERO.DIR", false}, {"LINK.DIR", false}};
  for (const auto& c : cases) {
    for (dosfs::Sharing sharing : {dosfs::Sharing::Compatibility, dosfs::Sharing::DenyWrite}) {
      int err = 0;
      auto f = dosfs::InFile::Open((dir / c.name).string(), sharing, &err);
      EXPECT_EQ(f != nullptr, c.opens) << c.name;
      if (!c.opens) {
        EXPECT_NE(err, 0) << c.name;
      }
    }
  }
}

// A folder's files opened through a probe of the folder, from several threads at once, open as
// InFile::Open opens them by their DOS path (the name as it stands, else without regard to case),
// with the same lock; a name that is not a plain name of the folder gets no answer.
TEST(FolderProbeOpen, OpensAsInFileOpenFromSeveralThreads) {
  e2e::TempDir dir;
  const fs::path data = dir / "DATA";
  fs::create_directory(data);
  std::ofstream(data / "DIR1.DIR") << "records";
  std::ofstream(data / "dir2.dir") << "lower case on disk";
  ASSERT_EQ(mkfifo((data / "FIFO.DIR").c_str(), 0644), 0);
  fs::create_directory(data / "FOLDER.DIR");
  fs::create_symlink("NOWHERE", data / "DANGLE.DIR");
  std::ofstream(data / "dangle.dir") << "a case twin of a dangling link";
  fs::create_symlink("/dev/zero", data / "ZERO.DIR");
  const std::string folder = data.string() + "/";
  const char* names[] = {"DIR1.DIR", "DIR2.DIR", "dir2.dir", "FIFO.DIR", "FOLDER.DIR",
                         "DANGLE.DIR", "ZERO.DIR", "MISSING.DIR"};
  auto probe = dosfs::FolderProbe::Open(folder);
  ASSERT_TRUE(probe);
  std::vector<std::thread> threads;
  std::vector<std::vector<int>> opened(8);  // 1 opened, 0 not, -1 no answer
  for (size_t t = 0; t < opened.size(); ++t)
    threads.emplace_back([&, t] {
      for (const char* name : names) {
        std::unique_ptr<dosfs::InFile> f;
        opened[t].push_back(probe->Open(name, &f, dosfs::Sharing::DenyWrite) ? f != nullptr : -1);
      }
    });
  for (std::thread& t : threads) t.join();
  for (size_t t = 0; t < opened.size(); ++t)
    for (size_t i = 0; i < std::size(names); ++i) {
      const bool want = dosfs::InFile::Open(folder + names[i], dosfs::Sharing::DenyWrite) != nullptr;
      EXPECT_EQ(opened[t][i], want ? 1 : 0) << names[i];
    }
  std::unique_ptr<dosfs::InFile> f;
  EXPECT_FALSE(probe->Open("SUB\\DIR1.DIR", &f, dosfs::Sharing::DenyWrite));
  EXPECT_FALSE(probe->Open("..", &f, dosfs::Sharing::DenyWrite));
  // The lock is the one InFile::Open takes: a deny-write open keeps out a deny-all one.
  ASSERT_TRUE(probe->Open("DIR1.DIR", &f, dosfs::Sharing::DenyWrite));
  ASSERT_TRUE(f);
  EXPECT_FALSE(dosfs::InFile::Open(folder + "DIR1.DIR", dosfs::Sharing::DenyReadWrite));
  EXPECT_TRUE(dosfs::InFile::Open(folder + "DIR1.DIR", dosfs::Sharing::DenyWrite));
  f.reset();
  EXPECT_TRUE(dosfs::InFile::Open(folder + "DIR1.DIR", dosfs::Sharing::DenyReadWrite));
}

TEST(OutFileTemporary, ARunsOwnFileIsNamedForTheRunBesideTheName) {
  const std::string pid = std::to_string(getpid());
  EXPECT_EQ(dosfs::OwnFileName("VANTRIX.$$$"), ".VANTRIX.$$$.vtx-" + pid);
  EXPECT_EQ(dosfs::OwnFileName("DATA\\X.INC"), "DATA\\.X.INC.vtx-" + pid);
  EXPECT_EQ(dosfs::OwnFileName("C:X.INC"), "C:.X.INC.vtx-" + pid);
}
