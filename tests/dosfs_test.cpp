// The file-existence tests (the listing-backed one answers as the stat-backed one), listings read
// ahead, and files written by the writer thread or made ahead.
#include <gtest/gtest.h>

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

#include "platform/dosfs.h"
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
  dosfs::ForgetListings();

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
  dosfs::ForgetListings();
  EXPECT_EQ(dosfs::ListedAttributes(folder + "OLD.TXT"), 0);
  EXPECT_EQ(dosfs::ListedAttributes(folder + "NEW.TXT"), ENOENT);
  auto out = dosfs::OutFile::Create(folder + "NEW.TXT");
  ASSERT_TRUE(out);
  out->Write("new");
  ASSERT_TRUE(out->Commit());
  EXPECT_EQ(dosfs::ListedAttributes(folder + "new.txt"), 0);
  EXPECT_TRUE(dosfs::Remove(folder + "NEW.TXT"));
  EXPECT_EQ(dosfs::ListedAttributes(folder + "NEW.TXT"), ENOENT);
}

}  // namespace

// A listing read ahead answers as one read when asked; after the program writes into the folder
// it is not used, read or being read.
TEST(ListedAttributes, ListingReadAheadIsDroppedWhenTheFolderChanges) {
  e2e::TempDir dir;
  const std::string folder = dir.path().string() + "/";
  Touch(dir / "OLD.TXT");
  dosfs::ForgetListings();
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
  dosfs::ForgetListings();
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

struct PathCase {
  const char* dos;
  const char* host;  // under the test's folder ("@/..."), relative as it stands, or nullptr: none
};

void ExpectPaths(const fs::path& base, const std::vector<PathCase>& cases) {
  for (const PathCase& c : cases) {
    std::optional<std::string> got = dosfs::HostPath(c.dos);
    if (!c.host) {
      EXPECT_FALSE(got) << c.dos << " gave " << got.value_or("");
      continue;
    }
    std::string want = c.host;
    if (want.rfind("@", 0) == 0) want = base.string() + want.substr(1);
    EXPECT_EQ(got.value_or("(none)"), want) << c.dos;
  }
}

}  // namespace

// Drive letters, separators, case, "." and ".." (never above a drive's root), and rooted paths on
// the drive that holds the current folder (the one mapped deepest).
TEST(HostPath, MapsDosPathsAsDosReadsThem) {
  e2e::TempDir dir;
  const fs::path c = dir / "c";
  fs::create_directories(c / "files" / "up");
  fs::create_directories(c / "bbs" / "node");
  fs::create_directories(c / "bbs" / "dl");
  Touch(c / "files" / "up" / "Game.Zip");
  fs::create_directories(dir / "d");
  EnvVar drive_c("VANTRIX_DRIVE_C", c.string());
  EnvVar drive_d("VANTRIX_DRIVE_D", (dir / "d").string() + "/");
  EnvVar drive_e("VANTRIX_DRIVE_E", (c / "bbs").string());
  InFolder here(c / "bbs" / "node");

  ExpectPaths(dir.path(), {
                              {"C:\\FILES\\UP\\", "@/c/files/up/"},
                              {"c:\\files\\up\\GAME.ZIP", "@/c/files/up/Game.Zip"},
                              {"C:/FILES/UP/game.zip", "@/c/files/up/Game.Zip"},
                              {"C:\\FILES\\UP\\NEW.ZIP", "@/c/files/up/NEW.ZIP"},
                              {"C:\\FILES\\\\UP\\\\GAME.ZIP", "@/c/files/up/Game.Zip"},
                              {"C:\\.\\FILES\\.\\UP\\", "@/c/files/up/"},
                              {"C:\\FILES\\..\\FILES\\UP\\", "@/c/files/up/"},
                              {"C:\\FILES\\..\\..\\..\\OUTSIDE\\", "@/c/OUTSIDE/"},
                              {"C:\\..\\X.TXT", "@/c/X.TXT"},
                              {"C:..\\FILES", "@/c/files"},
                              {"C:\\", "@/c"},
                              {"D:\\NEW\\", "@/d/NEW/"},
                              {"Q:\\FILES\\", nullptr},
                              {"q:GAME.ZIP", nullptr},
                              // Rooted without a drive: on E:, which holds the current folder.
                              {"\\DL\\", "@/c/bbs/dl/"},
                              {"\\..\\..\\DL\\", "@/c/bbs/dl/"},
                              {"\\NODE\\..\\DL", "@/c/bbs/dl"},
                              // Relative: ".." climbs no higher than E:'s root (one folder up).
                              {"..\\DL\\", "../dl/"},
                              {"..\\..\\..\\DL\\", "../dl/"},
                              {"SUB\\..\\X.TXT", "X.TXT"},
                              {".\\", "./"},
                              {"NODEFILE.TXT", "NODEFILE.TXT"},
                          });
}

// With no mapped drive holding the current folder, a rooted path is read from the host's root and
// ".." in a relative path is kept.
TEST(HostPath, RootedPathWithNoDriveHoldingTheCurrentFolder) {
  e2e::TempDir dir;
  fs::create_directories(dir / "c");
  fs::create_directories(dir / "elsewhere" / "deep");
  EnvVar drive_c("VANTRIX_DRIVE_C", (dir / "c").string());
  InFolder here(dir / "elsewhere" / "deep");
  const std::string tmp = fs::path(dir.path()).parent_path().string();
  std::string rooted = "\\" + tmp.substr(1) + "\\";  // the temporary folder, without its leading "/"
  for (char& ch : rooted)
    if (ch == '/') ch = '\\';
  EXPECT_EQ(dosfs::HostPath(rooted).value_or("(none)"), tmp + "/");
  EXPECT_EQ(dosfs::HostPath("..\\..\\X.TXT").value_or("(none)"), "../../X.TXT");
  EXPECT_EQ(dosfs::HostPath("C:\\..\\X.TXT").value_or("(none)"), (dir / "c").string() + "/X.TXT");
}
