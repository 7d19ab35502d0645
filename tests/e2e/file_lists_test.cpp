// The HTML and JSON lists written by the demo program on a disk that takes no more: a write error is
// never a success, and the old files stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileLists, WriteErrorIsNeverASuccess) {
  for (const char* repeat : {"1", "2000"}) {
    SCOPED_TRACE(repeat);
    e2e::TempDir dir;
    std::ofstream(dir / "LIST.HTM") << "old html";
    std::ofstream(dir / "LIST.JSN") << "old json";
    e2e::RunOptions o;
    o.binary = "/bin/sh";
    o.args = {"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"", LIST_DEMO_BIN, "--repeat", repeat,
              "LIST.HTM", "LIST.JSN"};
    const e2e::RunResult r = e2e::Run(dir.path(), o);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("error writing the HTML list LIST.HTM: File too large"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("error writing the JSON list LIST.JSN: File too large"), std::string::npos) << r.err;
    EXPECT_EQ(e2e::ReadFile(dir / "LIST.HTM"), "old html");
    EXPECT_EQ(e2e::ReadFile(dir / "LIST.JSN"), "old json");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"LIST.HTM", "LIST.JSN"}));
  }
}

}  // namespace
