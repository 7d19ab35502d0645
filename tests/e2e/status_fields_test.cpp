// The status screen of a whole run: a long command line fills its field and stops before the
// "Drive Type:" label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace {

// A command line of 40 switch letters: the field shows 31 of them and the "Drive Type:" label stays.
TEST(StatusFields, ALongCommandLineStopsBeforeTheDriveType) {
  e2e::TempDir dir;
  e2e::MakeBbs(dir.path(), {"--dirs", "2", "--files", "3"});
  e2e::RunResult r = e2e::RunVantrix(dir.path(), std::vector<std::string>(40, "/Y"), "X");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::vector<std::string>> screens = e2e::Screens(r.screens);
  ASSERT_FALSE(screens.empty());
  const std::string& row21 = screens[0].at(20);
  EXPECT_NE(row21.find("Command Line Used: " + std::string(31, 'Y') + " Drive Type: HARD DRIVE"), std::string::npos)
      << row21;
}

}  // namespace
