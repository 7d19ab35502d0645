// A WWIV 5 board written by mkbbs --wwiv5: its files, and the same directories in its dirs.json as the
// DIRS.DAT of the 4.x board made from the same seed.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "common/config_json.h"
#include "common/directory_table.h"
#include "common/wwiv.h"
#include "platform/folder_cache.h"
#include "platform/in_file.h"
#include "tests/support/e2e.h"

namespace {

namespace fs = std::filesystem;

// The cast to unsigned char comes first because tolower is undefined for a negative char, which a
// high-ASCII byte can be.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Reads the table as raw fixed-size records, without the programs' own table code, so that Table()
// has something independent to be compared with. Bytes after the last whole record are ignored;
// only the callers' size checks would notice a short file.
std::vector<DirectoryRec> DirsDat(const fs::path& p) {
  const std::string bytes = e2e::ReadFile(p);
  std::vector<DirectoryRec> dirs;
  for (size_t at = 0; at + kDirectoryRecSize <= bytes.size(); at += kDirectoryRecSize)
    dirs.push_back(DecodeDirectoryRec(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
  return dirs;
}

// The board's table as the programs find it in its data folder.
std::vector<DirectoryRec> Table(const std::string& datadir, bool* not_understood) {
  // The boards are made anew while the test process runs, so a folder listing kept from an earlier
  // lookup could not be relied on to show their files.
  dosfs::ForgetListings();
  const DirectoryTableFile file = FindDirectoryTable(datadir);
  // The data folder of a WWIV 5 board holds a dirs.dat as well, so this also checks that dirs.json
  // is the one chosen. The checks here are EXPECT because gtest's ASSERT needs a function
  // returning void.
  EXPECT_EQ(file.format, DirectoryTableFormat::kDirsJson);
  std::string why;
  auto table = OpenDirectoryTable(file, dosfs::Sharing::DenyWrite, &why);
  EXPECT_TRUE(table) << why;
  std::vector<DirectoryRec> dirs;
  // The empty result makes the callers' size checks fail, and *not_understood keeps whatever it
  // held before.
  if (!table) return dirs;
  *not_understood = table->AcsNotUnderstood();
  DirectoryRec d;
  for (uint32_t i = 0; i < table->Count(); ++i) {
    EXPECT_TRUE(table->Record(i, &d));
    dirs.push_back(d);
  }
  return dirs;
}

TEST(MkbbsWwiv5Board, FilesOfTheBoard) {
  e2e::TempDir tmp;
  const fs::path b5 = tmp / "b5", b4 = tmp / "b4";
  e2e::MakeBbs(b5, {"--wwiv5", "--dirs", "12", "--files", "3"});
  e2e::MakeBbs(b4, {"--dirs", "12", "--files", "3"});
  EXPECT_FALSE(e2e::Exists(b5 / "CONFIG.DAT"));
  // The board does have a "data" folder, so this check, like those for DATA and .DIR names further
  // down, holds only on a file system that tells upper from lower case.
  EXPECT_FALSE(e2e::Exists(b5 / "DATA"));

  ConfigRec c5;
  std::string why;
  ASSERT_TRUE(DecodeConfigJson(e2e::ReadFile(b5 / "config.json"), &c5, &why)) << why;
  const ConfigRec c4 = DecodeConfigRec(e2e::ReadFile(b4 / "CONFIG.DAT"));
  EXPECT_EQ(c5.datadir, "data/");
  EXPECT_EQ(c5.systemname, c4.systemname);
  EXPECT_EQ(c5.systemphone, c4.systemphone);
  EXPECT_EQ(c5.sysopname, c4.sysopname);

  // DIRS.DAT beside dirs.json, without access fields; data-file names in lower case, and so on disk.
  const std::vector<DirectoryRec> zeroed = DirsDat(b5 / "data" / "dirs.dat");
  ASSERT_EQ(zeroed.size(), 12u);
  size_t with_access = 0;
  // Adds one for a directory with at least one access field set, however many are. More than 6 of
  // the 12 must have one, or the zeros expected below would prove little.
  for (const DirectoryRec& d : DirsDat(b4 / "DATA" / "DIRS.DAT")) with_access += d.dsl || d.age || d.dar;
  EXPECT_GT(with_access, 6u) << "the 4.x board has access fields to compare with";
  for (const DirectoryRec& d : zeroed) {
    SCOPED_TRACE(d.filename);
    EXPECT_EQ(d.filename, Lower(d.filename));
    EXPECT_EQ(d.dsl, 0);
    EXPECT_EQ(d.age, 0);
    EXPECT_EQ(d.dar, 0);
    if (d.filename != "dir00002") {  // the directory without a .DIR file
      EXPECT_TRUE(e2e::Exists(b5 / "data" / (d.filename + ".dir")));
    }
    EXPECT_FALSE(e2e::Exists(b5 / "data" / (d.filename + ".DIR")));
  }
  EXPECT_TRUE(e2e::Exists(b5 / "data" / "dir00001.ext"));

  // Access expressions: some empty, two with a condition the readers leave out.
  const std::string dirs_json = e2e::ReadFile(b5 / "data" / "dirs.json");
  // These searches match the text exactly, spacing included. The closing quote in the next two
  // means that the extra condition ends its expression, after another term.
  EXPECT_NE(dirs_json.find("\"acs\": \"\""), std::string::npos);
  EXPECT_NE(dirs_json.find(" && user.sl >= 20\""), std::string::npos);
  EXPECT_NE(dirs_json.find(" && user.regnum == 'true'\""), std::string::npos);
  EXPECT_NE(dirs_json.find("\"area_tags\": ["), std::string::npos);
  bool not_understood = false;
  EXPECT_EQ(Table((b5 / "data").string() + "/", &not_understood).size(), 12u);
  EXPECT_TRUE(not_understood);

  // With --bench every expression is the converted form alone.
  e2e::MakeBbs(tmp / "bench", {"--wwiv5", "--bench", "--dirs", "12", "--files", "1", "--no-files"});
  // The flag is still true from the table above, so the false expected next has to be set by this
  // table.
  EXPECT_EQ(Table((tmp / "bench" / "data").string() + "/", &not_understood).size(), 12u);
  EXPECT_FALSE(not_understood);

  // Made again over the other kind of board, it is that kind only.
  e2e::MakeBbs(b4, {"--wwiv5", "--force", "--dirs", "2", "--files", "1"});
  EXPECT_FALSE(e2e::Exists(b4 / "CONFIG.DAT"));
  EXPECT_FALSE(e2e::Exists(b4 / "DATA"));
  EXPECT_TRUE(e2e::Exists(b4 / "data" / "dirs.json"));
  // And back again: b4 is a WWIV 5 board by now, so this step depends on the one before it.
  e2e::MakeBbs(b4, {"--force", "--dirs", "2", "--files", "1"});
  EXPECT_FALSE(e2e::Exists(b4 / "config.json"));
  EXPECT_FALSE(e2e::Exists(b4 / "data"));
  EXPECT_TRUE(e2e::Exists(b4 / "CONFIG.DAT"));
}

TEST(MkbbsWwiv5Board, SameDirectoriesAsTheOldBoardOfTheSameSeed) {
  struct Case {
    std::vector<std::string> args;
    const char* datadir;  // of the 4.x board
  };
  const Case cases[] = {
      {{"--seed", "1", "--dirs", "12"}, "DATA\\"},
      {{"--seed", "7", "--dirs", "40"}, "DATA\\"},
      {{"--seed", "3", "--dirs", "15", "--drive", "C"}, "C:\\DATA\\"},
  };
  for (const Case& k : cases) {
    // Seed and directory count, such as "7 40"; each case has to begin with --seed and --dirs in
    // that order.
    SCOPED_TRACE(k.args[1] + " " + k.args[3]);
    e2e::TempDir tmp;
    std::vector<std::string> args = k.args;
    args.insert(args.end(), {"--files", "2", "--no-files"});
    e2e::MakeBbs(tmp / "b4", args);
    // Added only after b4 is made, so the two boards differ in this one option.
    args.push_back("--wwiv5");
    e2e::MakeBbs(tmp / "b5", args);
    // With --drive C only the configured path gains the drive; the files are still read from
    // b4/DATA below.
    EXPECT_EQ(DecodeConfigRec(e2e::ReadFile(tmp / "b4" / "CONFIG.DAT")).datadir, k.datadir);

    const std::vector<DirectoryRec> old = DirsDat(tmp / "b4" / "DATA" / "DIRS.DAT");
    bool not_understood = false;
    const std::vector<DirectoryRec> now = Table((tmp / "b5" / "data").string() + "/", &not_understood);
    // ASSERT, since the loop indexes both tables by the old one's size.
    ASSERT_EQ(now.size(), old.size());
    for (size_t i = 0; i < old.size(); ++i) {
      SCOPED_TRACE(old[i].filename);
      EXPECT_EQ(now[i].name, old[i].name);
      EXPECT_EQ(now[i].filename, Lower(old[i].filename));
      EXPECT_EQ(now[i].path, old[i].path);
      // The access fields in the new board's dirs.dat are zero, so values equal to the old ones
      // come from the expressions in dirs.json.
      EXPECT_EQ(now[i].dsl, old[i].dsl);
      EXPECT_EQ(now[i].age, old[i].age);
      EXPECT_EQ(now[i].dar, old[i].dar);
      EXPECT_EQ(now[i].maxfiles, old[i].maxfiles);
      EXPECT_EQ(now[i].mask, old[i].mask);
    }
  }
}

}  // namespace
