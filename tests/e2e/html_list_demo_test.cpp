// The demo program's HTML and JSON lists, and the picture of its HTML list that the README shows.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>

#include "tests/support/browser.h"
#include "tests/support/e2e.h"
#include "tests/support/listing_fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The demo tool writes both lists; the picture of its HTML list that the README shows is made here
// anew and checked. With VANTRIX_LIST_DEMO_PNG=FILE it is kept there (docs/html-list.png is the one
// committed).
TEST(HtmlList, DemoListsAndScreenshot) {
  e2e::TempDir dir;
  e2e::RunOptions o;
  o.binary = LIST_DEMO_BIN;
  o.args = {"list.html", "list.json"};
  const e2e::RunResult made = e2e::Run(dir.path(), o);
  ASSERT_EQ(made.status, 0) << made.err;
  const json list = json::parse(e2e::ReadFile(dir / "list.json"));
  EXPECT_EQ(list["directories"].size(), fixture::DemoListing().directories.size());
  ASSERT_TRUE(browser::PageSummary(dir / "list.html").is_object());

  const char* keep = std::getenv("VANTRIX_LIST_DEMO_PNG");
  const fs::path shot = keep && *keep ? fs::absolute(keep) : dir / "html-list.png";
  e2e::RunResult r =
      browser::Chromium(dir.path(), dir / "list.html", {"--window-size=800,600", "--screenshot=" + shot.string()});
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
