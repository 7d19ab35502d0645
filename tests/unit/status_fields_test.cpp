// The status screen's value fields: each is drawn over its whole width and nothing past it, so no
// digit of an earlier, longer value stays and no value runs into a label, the frame or the shadow;
// and during the pass the file fields show the directory being listed.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/output.h"
#include "common/directory_table.h"
#include "common/run_log.h"
#include "lister/log.h"
#include "lister/options.h"
#include "lister/output_guard.h"
#include "lister/pass.h"
#include "lister/remote.h"
#include "lister/screens.h"
#include "lister/status_screen.h"
#include "lister/totals.h"
#include "lister/writer.h"
#include "platform/console.h"
#include "platform/folder_cache.h"
#include "tests/support/e2e.h"
#include "tests/support/mini_bbs.h"

namespace {

namespace fs = std::filesystem;
using minibbs::Dir;
using minibbs::File;

// Each field's place as the stored screen lays it out: its first cell (1-based), its width, and its
// attribute (white on the box's colour).
struct FieldCase {
  const char* name;
  StatusField field;
  int col, row, width;
  uint8_t attr;
};

const FieldCase kFields[] = {
    {"DirPath", StatusField::kDirPath, 12, 7, 24, 0x5F},
    {"DirName", StatusField::kDirName, 46, 7, 8, 0x5F},
    {"NumberOfFiles", StatusField::kNumberOfFiles, 67, 7, 10, 0x5F},
    {"DirDescription", StatusField::kDirDescription, 16, 8, 48, 0x5F},
    {"FileName", StatusField::kFileName, 13, 12, 13, 0x2F},
    {"Size", StatusField::kSize, 33, 12, 9, 0x2F},
    {"FileNo", StatusField::kFileNo, 52, 12, 12, 0x2F},
    {"FileDescription", StatusField::kFileDescription, 16, 13, 59, 0x2F},
    {"TotalFiles", StatusField::kTotalFiles, 16, 17, 6, 0x3F},
    {"ElapsedTime", StatusField::kElapsedTime, 37, 17, 18, 0x3F},
    {"TotalBytes", StatusField::kTotalBytes, 69, 17, 8, 0x3F},
    {"CommandLine", StatusField::kCommandLine, 22, 21, 31, 0x6F},
    {"DriveType", StatusField::kDriveType, 66, 21, 11, 0x6F},
    {"FileSharing", StatusField::kFileSharing, 66, 22, 11, 0x6F},
};

const uint8_t* Image(int col, int row) { return MAINSCREEN.data() + ((row - 1) * 80 + (col - 1)) * 2; }

std::string RowText(int row, int col, int width) {
  return platform::TheConsole().screen().RowBytes(row - 1).substr(static_cast<size_t>(col - 1), static_cast<size_t>(width));
}

// Every cell of the row outside the field is as the stored screen has it.
void ExpectRowOutsideUntouched(const FieldCase& f) {
  const platform::Screen& screen = platform::TheConsole().screen();
  for (int col = 1; col <= 80; ++col) {
    if (col >= f.col && col < f.col + f.width) continue;
    EXPECT_EQ(screen.At(col - 1, f.row - 1).ch, Image(col, f.row)[0]) << f.name << " column " << col;
    EXPECT_EQ(screen.At(col - 1, f.row - 1).attr, Image(col, f.row)[1]) << f.name << " column " << col;
  }
}

// Every cell of the field rows that is neither in a field nor in a progress bar is as the stored
// screen has it: labels, frames and shadows.
void ExpectLabelsIntact() {
  const platform::Screen& screen = platform::TheConsole().screen();
  for (int row : {7, 8, 12, 13, 17, 21, 22}) {
    for (int col = 1; col <= 80; ++col) {
      bool in_field = (row == 8 || row == 12) && col >= 66 && col <= 75;
      for (const FieldCase& f : kFields) in_field = in_field || (f.row == row && col >= f.col && col < f.col + f.width);
      if (in_field) continue;
      EXPECT_EQ(screen.At(col - 1, row - 1).ch, Image(col, row)[0]) << "column " << col << ", row " << row;
    }
  }
}

TEST(StatusFields, EachFieldLiesOnBlankCellsEndingABlankBeforeALabelOrAtTheFrame) {
  for (const FieldCase& f : kFields) {
    SCOPED_TRACE(f.name);
    for (int col = f.col; col < f.col + f.width; ++col) EXPECT_EQ(Image(col, f.row)[0], ' ') << col;
    const int after = f.col + f.width;
    EXPECT_TRUE(after == 77 ? Image(after, f.row)[0] == 0xB3 : Image(after, f.row)[0] == ' ') << after;
  }
}

TEST(StatusFields, AShorterValueClearsTheFieldAndAWiderOneIsCutAtItsEnd) {
  platform::Console& con = platform::TheConsole();
  for (const FieldCase& f : kFields) {
    SCOPED_TRACE(f.name);
    con.LoadScreen(MAINSCREEN.data());
    const std::string wide(static_cast<size_t>(f.width) + 12, '9');
    ShowField(f.field, wide);
    EXPECT_EQ(RowText(f.row, f.col, f.width), std::string(static_cast<size_t>(f.width), '9'));
    ExpectRowOutsideUntouched(f);
    ShowField(f.field, "42");
    EXPECT_EQ(RowText(f.row, f.col, f.width), "42" + std::string(static_cast<size_t>(f.width) - 2, ' '));
    for (int col = f.col; col < f.col + f.width; ++col) EXPECT_EQ(con.screen().At(col - 1, f.row - 1).attr, f.attr);
    ExpectRowOutsideUntouched(f);
    // A colour pair in a value takes no cell: the field is still cleared to its end.
    ShowField(f.field, wide);
    ShowField(f.field, "\x05" "1A");
    EXPECT_EQ(RowText(f.row, f.col, f.width), "A" + std::string(static_cast<size_t>(f.width) - 1, ' '));
    ExpectRowOutsideUntouched(f);
  }
}

// ---- The directory pass in-process, on the status screen

// Keys for the pass: none; the screen is kept at every poll of the keyboard (once per record).
class WatchingKeys : public platform::KeySource {
 public:
  bool KeyWaiting() override {
    seen.push_back(platform::TheConsole().screen());
    return false;
  }
  int ReadKey() override { return -1; }
  std::vector<platform::Screen> seen;
};

class StatusPass : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    auto keys = std::make_unique<WatchingKeys>();
    keys_ = keys.get();
    platform::TheConsole().SetKeySource(std::move(keys));
  }
  void TearDown() override {
    platform::TheConsole().SetKeySource(nullptr);
    fs::current_path(previous_);
  }
  // The pass over `bbs` on the status screen; `before` may set the run's totals.
  void RunPass(const minibbs::Bbs& bbs, const std::function<void(Totals&)>& before = nullptr) {
    bbs.Write(dir_.path());
    fs::current_path(dir_.path());
    dosfs::ForgetListings();
    Options options;
    options.INI.IFile = "VANTRIX.INC";
    ConfigRec syscfg;
    syscfg.datadir = "DATA\\";
    RunLog log(kListerLog);
    RemoteLink remote(log, options.INI);
    OutputGuard guard(log, options, syscfg);
    ReportWriter writer(options, syscfg, log, guard);
    auto report = TextFile::Create("VANTRIX.LST");
    ASSERT_NE(report, nullptr);
    writer.UseReport(std::move(report));
    Totals totals;
    DisplayScreen(kListerScreens, 1);
    if (before) before(totals);
    std::unique_ptr<DirectoryTable> table;
    DirectoryPass(options, syscfg, log, remote, writer, totals, table);
    writer.CloseAll();
  }

  e2e::TempDir dir_;
  fs::path previous_;
  WatchingKeys* keys_ = nullptr;
};

std::vector<bbswriter::UploadsRec> ManyFiles(int n) {
  std::vector<bbswriter::UploadsRec> files;
  for (int i = 0; i < n; ++i)
    files.push_back(File("F" + std::to_string(1000 + i) + ".ZIP", std::string(58, 'D'), 1024 * 1000));
  return files;
}

// A directory of 1000 files with long descriptions, then one of three whose last file is as large as a
// record can say and is described with a background colour pair; the totals start high.
TEST_F(StatusPass, TheFieldsShowTheLastValuesWhole) {
  minibbs::Bbs bbs;
  bbs.dirs = {Dir("First", "FIRST", "FILES\\FIRST\\", ManyFiles(1000)),
              Dir("Second", "SECOND", "FILES\\SECOND\\",
                  {File("A.ZIP", "x", 1024), File("B.ZIP", std::string(58, 'E'), 1024),
                   File("LAST.ZIP", "\x05" "1Short", 0xFFFFFFFFu)})};
  RunPass(bbs, [](Totals& totals) {
    totals.TotalFileCount = 9999990;
    totals.TotalByteSize = 1938900000;
  });
  struct Shown {
    StatusField field;
    std::string text;
  };
  const Shown shown[] = {
      {StatusField::kDirPath, "FILES\\SECOND\\"},
      {StatusField::kDirName, "SECOND"},
      {StatusField::kNumberOfFiles, "3"},
      {StatusField::kDirDescription, "Second"},
      {StatusField::kFileName, "LAST    .ZIP"},
      {StatusField::kSize, "4194303k"},  // "%luk    " cut at the field's end
      {StatusField::kFileNo, "  3"},     // not "  30", a digit left of 1000
      {StatusField::kFileDescription, "Short"},
      {StatusField::kTotalFiles, "100009"},    // 10000993, cut at the field's end
      {StatusField::kTotalBytes, "19440943"},  // 1938900000 + 1000000 + 4194305 k: cut at the frame
      {StatusField::kDriveType, "HARD DRIVE"},
  };
  for (const Shown& s : shown) {
    const FieldCase& f = kFields[static_cast<size_t>(s.field)];
    SCOPED_TRACE(f.name);
    EXPECT_EQ(RowText(f.row, f.col, f.width), s.text + std::string(static_cast<size_t>(f.width) - s.text.size(), ' '));
  }
  ExpectLabelsIntact();
}

// While the second directory's first record is examined, the file fields show nothing of the first
// directory's last file, and its count nothing of the first directory's.
TEST_F(StatusPass, ANewDirectoryEmptiesTheFileFields) {
  minibbs::Bbs bbs;
  bbs.dirs = {Dir("First", "FIRST", "FILES\\FIRST\\", ManyFiles(12)),
              Dir("Second", "SECOND", "FILES\\SECOND\\", {File("ONLY.ZIP", "Only file", 2048)}),
              Dir("Empty", "EMPTY", "FILES\\EMPTY\\", {})};
  RunPass(bbs);
  auto field_text = [](const platform::Screen& screen, StatusField field) {
    const FieldCase& f = kFields[static_cast<size_t>(field)];
    return screen.RowBytes(f.row - 1).substr(static_cast<size_t>(f.col - 1), static_cast<size_t>(f.width));
  };
  const platform::Screen* first_of_second = nullptr;
  for (const platform::Screen& screen : keys_->seen)
    if (field_text(screen, StatusField::kDirName) == "SECOND  ") {
      first_of_second = &screen;
      break;
    }
  ASSERT_NE(first_of_second, nullptr);
  EXPECT_EQ(field_text(*first_of_second, StatusField::kNumberOfFiles), "1" + std::string(9, ' '));
  for (StatusField f : {StatusField::kFileName, StatusField::kSize, StatusField::kFileNo, StatusField::kFileDescription})
    EXPECT_EQ(field_text(*first_of_second, f), std::string(static_cast<size_t>(kFields[static_cast<size_t>(f)].width), ' '))
        << kFields[static_cast<size_t>(f)].name;
  // The empty directory last: its name, no count and no file of the directory before it.
  const platform::Screen& end = platform::TheConsole().screen();
  EXPECT_EQ(field_text(end, StatusField::kDirName), "EMPTY   ");
  EXPECT_EQ(field_text(end, StatusField::kNumberOfFiles), std::string(10, ' '));
  EXPECT_EQ(field_text(end, StatusField::kFileName), std::string(13, ' '));
}

}  // namespace
