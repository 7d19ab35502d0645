// The status screen as a headless run leaves it at a key wait: the file-sharing field with and
// without file sharing, and the command line shown.
#include <gtest/gtest.h>

#include "tests/support/e2e.h"

namespace {

// Row `row` (1-based) of the first screen in a VANTRIX_SCREEN_LOG.
std::string ScreenRow(const std::string& screens, int row) { return e2e::Screens(screens).at(0).at(row - 1); }

struct SharingCase {
  std::vector<std::string> args;
  std::string field;  // what stands from column 66 of row 22
  std::string command_line;
  bool quiet = false;  // quiet mode shows no directory fields, and its status line instead
};

class StatusScreen : public ::testing::TestWithParam<SharingCase> {};

TEST_P(StatusScreen, ShowsTheFileSharingFieldAndTheCommandLine) {
  e2e::TempDir dir;
  e2e::MakeBbs(dir.path(), {"--dirs", "4", "--files", "6"});
  // A key during the first directory's files: the run stops there and the key wait logs the screen.
  e2e::RunResult r = e2e::RunVantrix(dir.path(), GetParam().args, "X");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(r.screens.empty());
  std::string row22 = ScreenRow(r.screens, 22);
  std::string row21 = ScreenRow(r.screens, 21);
  // Rows are UTF-8: the box's left edge is a three-byte glyph, so find the field by its label.
  size_t label = row22.find("File Sharing:");
  ASSERT_NE(label, std::string::npos) << row22;
  EXPECT_EQ(row22.substr(label + 15, GetParam().field.size()), GetParam().field) << row22;
  EXPECT_NE(row21.find("Command Line Used: " + GetParam().command_line), std::string::npos) << row21;
  if (GetParam().quiet) {
    EXPECT_EQ(row21.find("HARD DRIVE"), std::string::npos) << row21;
    const std::string quiet = "  Vantrix v2.10 is now in QUIET {fast} mode.";  // from column 3
    EXPECT_EQ(ScreenRow(r.screens, 25).substr(0, quiet.size()), quiet);
  } else {
    EXPECT_NE(row21.find("HARD DRIVE"), std::string::npos) << row21;
  }
}

INSTANTIATE_TEST_SUITE_P(Sharing, StatusScreen,
                         ::testing::Values(SharingCase{{}, "NO", ""}, SharingCase{{"/2"}, "(NONE)", "2"},
                                           SharingCase{{"/2", "/e", "/Q"}, "(NONE)", "2EQ", true}));

}  // namespace
