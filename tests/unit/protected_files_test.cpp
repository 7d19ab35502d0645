// The files no output may write over, found by what a name is on disk: its case, "..", drive
// letters, symbolic and hard links, and files not there yet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "common/protected_files.h"
#include "platform/folder_cache.h"
#include "tests/support/e2e.h"
#include "tools/bbs_writer.h"

namespace {

namespace fs = std::filesystem;

// Pairs a name a run might write to with the answer expected from Find: the spelling under which
// the file was protected, not the one asked about, so "config.dat" must give "CONFIG.DAT".
struct FindCase {
  const char* output;
  const char* found;  // nullptr: not protected
};

TEST(ProtectedFiles, FindsWhatANameIsOnDisk) {
  e2e::TempDir dir;
  const fs::path old_folder = fs::current_path();
  fs::current_path(dir.path());
  // Drive C: now stands for the temporary folder. In "C:\DATA\..\..\CONFIG.DAT" the first ".."
  // returns to that folder and the second has nowhere higher to go, so the name is still
  // CONFIG.DAT there.
  setenv("VANTRIX_DRIVE_C", dir.path().c_str(), 1);
  bbswriter::WriteFile("CONFIG.DAT", "config");
  bbswriter::WriteFile("VANTRIX.INI", "settings");
  bbswriter::WriteFile("vantrix.inc", "UPLOADS\r\n");  // in another case on disk
  std::string table;
  // The second record's name climbs out of the data folder: "DATA\" plus "..\ODD" plus ".DIR" is
  // the ODD.DIR made beside DATA, and Find must report it in that joined form.
  for (const char* name : {"UPLOADS", "..\\ODD"}) {
    bbswriter::DirectoryRec d;
    d.filename = name;
    d.path = "FILES\\";
    table += bbswriter::EncodeDirectory(d);
  }
  bbswriter::WriteFile("DATA/DIRS.DAT", table);
  bbswriter::WriteFile("DATA/UPLOADS.DIR", "records");
  bbswriter::WriteFile("ODD.DIR", "records of a directory named out of its folder");
  fs::create_directories("FILES");
  fs::create_symlink("DATA/DIRS.DAT", "LINK.LST");
  // The target does not exist, but writing through the link would create DATA/NEW.EXT, so the link
  // counts as that file.
  fs::create_symlink("DATA/NEW.EXT", "DANGLE.LST");
  fs::create_symlink("DATA", "DLINK");
  // A hard link leaves nothing in the path to follow; the match has to come from both names being
  // one file on disk.
  fs::create_hard_link("DATA/UPLOADS.DIR", "FILES/HARD.BBS");
  // The links were made directly through the filesystem library, so folder listings kept from
  // earlier could lack them.
  dosfs::ForgetListings();

  ProtectedFiles files;
  files.Add("CONFIG.DAT");
  files.Add("VANTRIX.INI");
  files.Add("VANTRIX.LOG");  // not there yet
  files.Add("CHAIN.TXT");    // not there
  files.AddDataFolder("DATA\\");

  const FindCase cases[] = {
      {"CONFIG.DAT", "CONFIG.DAT"},
      {"config.dat", "CONFIG.DAT"},
      {"FILES\\..\\CONFIG.DAT", "CONFIG.DAT"},
      {"C:\\DATA\\..\\..\\CONFIG.DAT", "CONFIG.DAT"},
      {"VANTRIX.INI", "VANTRIX.INI"},
      {"vantrix.log", "VANTRIX.LOG"},
      {"CHAIN.TXT", "CHAIN.TXT"},
      {"DATA\\DIRS.DAT", "DATA\\DIRS.DAT"},
      {"LINK.LST", "DATA\\DIRS.DAT"},
      {"DATA\\UPLOADS.DIR", "DATA\\UPLOADS.DIR"},
      {"data\\uploads.dir", "DATA\\UPLOADS.DIR"},
      {"DLINK\\UPLOADS.DIR", "DATA\\UPLOADS.DIR"},
      {"FILES\\HARD.BBS", "DATA\\UPLOADS.DIR"},
      {"DATA\\UPLOADS.EXT", "DATA\\UPLOADS.EXT"},  // not there yet
      {"DATA\\OTHER.DIR", "DATA\\OTHER.DIR"},
      {"DANGLE.LST", "DATA\\NEW.EXT"},
      {"ODD.DIR", "DATA\\..\\ODD.DIR"},
      {"VANTRIX.LST", nullptr},
      {"FILES\\FILES.BBS", nullptr},
      {"DATA\\NOTES.TXT", nullptr},
      {"VANTRIX.INC", nullptr},  // only when asked with it
      {"NUL", nullptr},
      {"Q:\\CONFIG.DAT", nullptr},
  };
  for (const FindCase& c : cases) {
    std::optional<std::string> found = files.Find(c.output);
    if (c.found) {
      EXPECT_EQ(found.value_or("(none)"), c.found) << c.output;
    } else {
      // The streamed part runs only when the expectation fails, and then found holds a value to
      // dereference.
      EXPECT_FALSE(found) << c.output << " found as " << *found;
    }
  }
  // The second argument protects one more name for this call; the table above asks for the same
  // file without it and expects nothing.
  EXPECT_EQ(files.Find("VANTRIX.INC", "VANTRIX.INC").value_or("(none)"), "VANTRIX.INC");
  EXPECT_EQ(files.Find("FILES\\..\\Vantrix.Inc", "VANTRIX.INC").value_or("(none)"), "VANTRIX.INC");
  EXPECT_FALSE(files.Find("VANTRIX.LST", "VANTRIX.INC"));

  // The variable and the current folder belong to the whole process, so later tests would inherit
  // them; the folder is also left before dir removes it.
  unsetenv("VANTRIX_DRIVE_C");
  fs::current_path(old_folder);
}

// Names that differ only in case get the short text. A link gets both names, so the user sees
// which file is meant.
TEST(ProtectedFiles, RefusalNamesTheFile) {
  EXPECT_EQ(ProtectedFiles::Refusal("CONFIG.DAT", "CONFIG.DAT"),
            "ERR: CONFIG.DAT is read by the BBS or Vantrix -- not written over!");
  EXPECT_EQ(ProtectedFiles::Refusal("config.dat", "CONFIG.DAT"),
            "ERR: config.dat is read by the BBS or Vantrix -- not written over!");
  EXPECT_EQ(ProtectedFiles::Refusal("LINK.LST", "DATA\\DIRS.DAT"),
            "ERR: LINK.LST is DATA\\DIRS.DAT, read by the BBS or Vantrix -- not written over!");
}

}  // namespace
