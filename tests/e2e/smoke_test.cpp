// A whole run on a small generated BBS: the report's frame, the log's frame and the exit status.
#include <gtest/gtest.h>

#include "tests/support/e2e.h"

namespace {

TEST(SmokeRun, ListsAGeneratedBbs) {
  e2e::TempDir dir;
  e2e::MakeBbs(dir.path(), {"--dirs", "4", "--files", "6"});
  e2e::RunResult r = e2e::RunVantrix(dir.path(), {});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string report = e2e::ReadFile(dir / "VANTRIX.LST");
  std::vector<std::string> lines = e2e::Lines(report);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Vantrix v2.10 - A master file lister and more - REPORT:");
  EXPECT_EQ(lines[3], e2e::kReportDate);
  std::string log = e2e::LogWithoutTimes(e2e::ReadFile(dir / "VANTRIX.LOG"));
  EXPECT_EQ(log.rfind("\r\n[Vantrix v2.10 log file opened: <time>]\r\n", 0), 0u) << log;
  EXPECT_NE(log.find("[Log file closed (finished): <time>]\r\n"), std::string::npos);
  EXPECT_FALSE(e2e::Exists(dir / "VANTRIX.$$$"));
}

}  // namespace
