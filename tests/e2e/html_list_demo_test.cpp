// The demo board's HTML and JSON lists, and the picture of its HTML list that the README shows.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>

#include "tests/support/browser.h"
#include "tests/support/e2e.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The demo board as tools/demo.sh makes and lists it; the picture of its HTML list that the README
// shows is made here anew and checked. With VANTRIX_LIST_DEMO_PNG=FILE it is kept there
// (docs/html-list.png is the one committed).
TEST(HtmlList, DemoBoardListsAndScreenshot) {
  e2e::TempDir dir;
  e2e::MakeBbs(dir.path(), {"--dirs", "12", "--files", "20"});
  const e2e::RunResult made =
      e2e::RunVantrix(dir.path(), {"/E", "/M", "/G", "/X", "/FF", "--html=VANTRIX.HTM", "--json=VANTRIX.JSN"});
  ASSERT_EQ(made.status, 0) << made.err;
  const json list = json::parse(e2e::ReadFile(dir / "VANTRIX.JSN"));
  const std::string report = e2e::ReadFile(dir / "VANTRIX.LST");
  ASSERT_FALSE(list["directories"].empty());
  for (const json& d : list["directories"])
    EXPECT_NE(report.find(d["name"].get<std::string>()), std::string::npos) << d["name"];
  ASSERT_TRUE(browser::PageSummary(dir / "VANTRIX.HTM").is_object());

  const char* keep = std::getenv("VANTRIX_LIST_DEMO_PNG");
  const fs::path shot = keep && *keep ? fs::absolute(keep) : dir / "html-list.png";
  e2e::RunResult r =
      browser::Chromium(dir.path(), dir / "VANTRIX.HTM", {"--window-size=800,600", "--screenshot=" + shot.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  unsigned width = 0, height = 0;
  ASSERT_TRUE(browser::PngSize(shot, &width, &height)) << r.err;
  EXPECT_EQ(width, 800u);
  EXPECT_EQ(height, 600u);

  const fs::path committed = fs::path(SOURCE_DIR) / "docs" / "html-list.png";
  ASSERT_TRUE(browser::PngSize(committed, &width, &height)) << committed;
  EXPECT_EQ(width, 800u);
  EXPECT_EQ(height, 600u);
  EXPECT_LT(fs::file_size(committed), 200u * 1024);
}

}  // namespace
