// The directory table from DIRS.DAT or dirs.json: which file is the table, and its records by index.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/directory_table.h"
#include "platform/folder_cache.h"
#include "platform/in_file.h"
#include "tests/support/e2e.h"
#include "tools/bbs_writer.h"

namespace {

namespace fs = std::filesystem;
namespace bw = bbswriter;

// Puts DIRS.DAT and dirs.json into the data folder of a temporary board, then checks which of them
// FindDirectoryTable picks and what OpenDirectoryTable reads from it. Rec makes the binary
// records, and Put stores a file and drops the cached listings, which has to happen before the
// next lookup. A dirs.json that is present wins, even when it is damaged or is a folder. Both
// formats are read through the same Count and Record calls.
bw::DirectoryRec Rec(const std::string& name, const std::string& filename, uint8_t dsl, uint16_t dar) {
  bw::DirectoryRec d;
  d.name = name;
  d.filename = filename;
  d.path = "FILES\\" + filename + "\\";
  d.dsl = dsl;
  d.dar = dar;
  d.maxfiles = 100;
  return d;
}

class DirectoryTableTest : public ::testing::Test {
 protected:
  // Ends with a slash because the lookup joins no separator of its own.
  std::string Data() const { return (dir_ / "data").string() + "/"; }
  void Put(const std::string& name, const std::string& bytes) {
    bw::WriteFile(dir_ / "data" / name, bytes);
    dosfs::ForgetListings();
  }
  // The fixture is built anew for each test, so every test starts with an empty folder.
  e2e::TempDir dir_;
};

TEST_F(DirectoryTableTest, DirsJsonIsTheTableWhenPresent) {
  fs::create_directories(dir_ / "data");
  DirectoryTableFile f = FindDirectoryTable(Data());
  EXPECT_EQ(f.path, Data() + "DIRS.DAT") << "neither: DIRS.DAT, whose absence the caller reports";
  EXPECT_EQ(f.format, DirectoryTableFormat::kDirsDat);

  Put("dirs.dat", bw::EncodeDirectory(Rec("Old", "OLD", 0, 0)));
  f = FindDirectoryTable(Data());
  EXPECT_EQ(f.path, Data() + "DIRS.DAT");
  EXPECT_EQ(f.format, DirectoryTableFormat::kDirsDat);

  Put("DIRS.JSON", "{\"dirs\": []}");
  f = FindDirectoryTable(Data());
  EXPECT_EQ(f.path, Data() + "dirs.json") << "found whatever its case";
  EXPECT_EQ(f.format, DirectoryTableFormat::kDirsJson);

  // A DOS data folder: the name is appended to the path text as it stands.
  EXPECT_EQ(FindDirectoryTable("C:\\WWIV\\DATA\\").path, "C:\\WWIV\\DATA\\DIRS.DAT");
}

TEST_F(DirectoryTableTest, DirsDatRecordsByIndex) {
  std::string table;
  for (int i = 0; i < 600; ++i)  // more than one block of records
    table += bw::EncodeDirectory(Rec("Directory " + std::to_string(i), "D" + std::to_string(i), static_cast<uint8_t>(i % 256),
                                     static_cast<uint16_t>(i)));
  // 100 bytes are less than a record of 141, so the count must stay at 600.
  Put("DIRS.DAT", table + std::string(100, 'x'));  // a trailing partial record is no directory
  std::string why;
  auto t = OpenDirectoryTable(FindDirectoryTable(Data()), dosfs::Sharing::DenyWrite, &why);
  ASSERT_TRUE(t) << why;
  ASSERT_EQ(t->Count(), 600u);
  EXPECT_FALSE(t->AcsNotUnderstood());
  DirectoryRec d;
  // The order goes to the end and back, so records must not depend on being read in sequence. 464
  // records take 65424 bytes, the most that fit in 64 KiB, so 463 and 464 lie on either side of
  // that point.
  for (uint32_t i : {0u, 1u, 463u, 464u, 599u, 5u, 598u}) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(t->Record(i, &d));
    EXPECT_EQ(d.name, "Directory " + std::to_string(i));
    EXPECT_EQ(d.filename, "D" + std::to_string(i));
    // dsl is one byte and wraps, 599 giving 87, while dar holds the whole index and tells apart
    // records 256 places from each other.
    EXPECT_EQ(d.dsl, i % 256);
    EXPECT_EQ(d.dar, i);
  }
  EXPECT_FALSE(t->Record(600, &d));
}

TEST_F(DirectoryTableTest, DirsJsonRecordsByIndex) {
  // This record must not show up: dirs.json is there too and takes its place.
  Put("DIRS.DAT", bw::EncodeDirectory(Rec("Zeroed", "zeroed", 0, 0)));
  Put("dirs.json", R"({"dirs": [
      {"name": "Uploads", "filename": "uploads", "path": "files/up/", "acs": "user.dsl >= 20", "maxfiles": 50},
      {"name": "Members", "filename": "members", "path": "files/mem/", "acs": "user.dar == 'B' && user.sl >= 30"}]})");
  std::string why;
  auto t = OpenDirectoryTable(FindDirectoryTable(Data()), dosfs::Sharing::DenyWrite, &why);
  ASSERT_TRUE(t) << why;
  ASSERT_EQ(t->Count(), 2u);
  // One answer for the whole table: the user.sl condition of "Members" is enough to make it true,
  // though its dar condition is still taken over as bit 1.
  EXPECT_TRUE(t->AcsNotUnderstood());
  DirectoryRec d;
  ASSERT_TRUE(t->Record(1, &d));
  EXPECT_EQ(d.name, "Members");
  EXPECT_EQ(d.dar, 0x0002);
  ASSERT_TRUE(t->Record(0, &d));
  EXPECT_EQ(d.filename, "uploads");
  EXPECT_EQ(d.path, "files/up/");
  EXPECT_EQ(d.dsl, 20);
  EXPECT_EQ(d.maxfiles, 50);
  EXPECT_FALSE(t->Record(2, &d));
}

TEST_F(DirectoryTableTest, FailuresGiveTheirReason) {
  std::string why;
  fs::create_directories(dir_ / "data");
  EXPECT_FALSE(OpenDirectoryTable(FindDirectoryTable(Data()), dosfs::Sharing::DenyWrite, &why));
  EXPECT_EQ(why, "cannot be opened") << "no DIRS.DAT";

  Put("DIRS.DAT", bw::EncodeDirectory(Rec("Old", "OLD", 0, 0)));
  // The text breaks off after 23 bytes, inside a name, so the error is at byte 24.
  Put("dirs.json", "{\"dirs\": [{\"name\": \"Cut");
  why.clear();
  EXPECT_FALSE(OpenDirectoryTable(FindDirectoryTable(Data()), dosfs::Sharing::DenyWrite, &why));
  EXPECT_EQ(why, "not JSON (error at byte 24)") << "a damaged dirs.json is not passed over for DIRS.DAT";

  // The file has to go first, since a folder cannot be created under a name in use.
  fs::remove(dir_ / "data" / "dirs.json");
  fs::create_directories(dir_ / "data" / "dirs.json");
  dosfs::ForgetListings();
  why.clear();
  EXPECT_FALSE(OpenDirectoryTable(FindDirectoryTable(Data()), dosfs::Sharing::DenyWrite, &why));
  EXPECT_EQ(why, "cannot be opened") << "a folder named dirs.json";
}

}  // namespace
