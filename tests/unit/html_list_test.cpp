// The HTML file list: a conforming HTML5 page (html5lib in strict mode), rendered by headless
// Chromium with every directory and file name in its text, special characters shown as text, WWIV
// colour codes as CSS classes, CD-ROM directories and missing files marked.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "lister/html_list.h"
#include "platform/out_file.h"
#include "tests/support/browser.h"
#include "tests/support/e2e.h"
#include "tests/support/listing_fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The page written from these events into `file`.
std::string WritePage(const fixture::Listing& listing, const fs::path& file) {
  auto out = dosfs::OutFile::Create(file.string());
  EXPECT_TRUE(out);
  if (!out) return "";
  HtmlListWriter writer(std::move(out));
  EXPECT_TRUE(fixture::Feed(listing, writer));
  return e2e::ReadFile(file);
}

// html_check.py's summary of a page; fails the test on a parse error.
json Summary(const fs::path& page, bool strict = true) { return browser::PageSummary(page, strict); }

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The page's elements: nothing that a text of the BBS could have made.
const std::set<std::string> kElements = {"html", "head", "meta",  "title", "style", "body",  "header", "h1",
                                         "p",    "span", "time",  "a",     "main",  "section", "h2",   "div",
                                         "table", "thead", "tbody", "tr",  "th",    "td",    "pre",    "nav",
                                         "ul",   "li",   "footer"};

// Checks of a page's summary that hold for the page as written and as the browser has it.
void CheckPageText(const json& s, const fixture::Listing& l) {
  const std::string text = s["text"];
  for (const auto& [tag, count] : s["tags"].items()) EXPECT_TRUE(kElements.count(tag)) << tag << " x" << count;
  EXPECT_EQ(s["tags"].value("script", 0), 0);
  EXPECT_TRUE(Has(text, "File Listing for Café Terminus BBS"));
  EXPECT_TRUE(Has(text, "555-867-5309"));
  EXPECT_TRUE(Has(text, "René the SysOp"));
  EXPECT_TRUE(Has(text, "November 14, 2023 at 22:13.20"));

  // A section per directory in listing order, its file names in its table in order, and what follows
  // a file (extended description, GIF note) right under it.
  ASSERT_EQ(s["sections"].size(), l.directories.size());
  for (size_t d = 0; d < l.directories.size(); ++d) {
    const fixture::Directory& dir = l.directories[d];
    const json& sec = s["sections"][d];
    SCOPED_TRACE(dir.name);
    EXPECT_EQ(sec["heading"], dir.name);
    EXPECT_TRUE(Has(text, dir.name));
    std::vector<std::string> names;
    for (const fixture::File& f : dir.files) {
      names.push_back(f.name);
      EXPECT_TRUE(Has(text, f.name)) << f.name;
      EXPECT_TRUE(Has(sec["text"], f.description)) << f.description;
    }
    EXPECT_EQ(sec["names"], json(names));
    EXPECT_EQ(Has(sec["text"], "CD-ROM"), dir.event.cdrom);
    EXPECT_TRUE(Has(sec["text"], std::to_string(dir.event.files) + " files"));
    std::vector<std::string> followed;  // the files with lines under them, in order
    for (const fixture::File& f : dir.files)
      if (!f.event.extended.empty() || !f.event.gif.empty()) followed.push_back(f.name);
    ASSERT_EQ(sec["more"].size(), followed.size());
    for (size_t i = 0; i < followed.size(); ++i) EXPECT_EQ(sec["more"][i]["after"], followed[i]);
  }
  EXPECT_EQ(s["sections"][0]["more"][0]["text"], "Compresses files the way everybody does.\n\n  ╔═══╗\n  ║ZIP║\n  ╚═══╝");
  EXPECT_EQ(s["sections"][1]["more"][0]["text"], "(640x480 -- 256 colors)");
  EXPECT_TRUE(Has(s["sections"][3]["text"], "No file listed."));

  // The index links every directory's section, in order.
  ASSERT_EQ(s["index"].size(), l.directories.size());
  std::set<std::string> ids;
  for (const json& id : s["ids"]) ids.insert(id);
  for (size_t d = 0; d < l.directories.size(); ++d) {
    EXPECT_EQ(s["index"][d]["text"], l.directories[d].name);
    const std::string href = s["index"][d]["href"];
    ASSERT_EQ(href.rfind('#', 0), 0u) << href;
    EXPECT_EQ(href.substr(1), s["sections"][d]["id"]);
  }
  for (const json& link : s["links"]) {
    const std::string href = link;
    ASSERT_EQ(href.rfind('#', 0), 0u) << href;
    EXPECT_TRUE(ids.count(href.substr(1))) << href;
  }
  // Totals as the run gave them; a missing file is marked and shows no size.
  EXPECT_TRUE(Has(text, "Total Number of Files Listed: " + std::to_string(l.totals.files)));
  EXPECT_TRUE(Has(text, "Total Number of Bytes: " + std::to_string(l.totals.kilobytes) + "k"));
  EXPECT_TRUE(Has(s["sections"][0]["text"], "<&\">.TXTmissingN/A"));
}

TEST(HtmlList, ConformingPageWithEveryDirectoryAndFile) {
  const fixture::Listing l = fixture::DemoListing();
  e2e::TempDir dir;
  const std::string page = WritePage(l, dir / "list.html");
  const json s = Summary(dir / "list.html");
  ASSERT_TRUE(s.is_object());
  CheckPageText(s, l);
  EXPECT_EQ(s["title"], "File Listing for Café Terminus BBS");
  EXPECT_EQ(s["classes"].value("missing", 0), 1);
  EXPECT_EQ(s["classes"].value("cd", 0), 2);  // its section and its index entry
  EXPECT_TRUE(Has(page, "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"));
  EXPECT_TRUE(Has(page, "<style>"));
  EXPECT_TRUE(Has(page, "overflow-x:auto"));
  EXPECT_TRUE(Has(page, "<time datetime=\"2023-11-14T22:13:20+00:00\">"));
  EXPECT_TRUE(Has(page, "<td class=\"name\">&lt;&amp;&quot;&gt;.TXT"));
  // The long form's columns; the size as the report shows it (the real size with /Z).
  EXPECT_TRUE(Has(page, "<th>Uploaded by</th><th>D/Ls</th><th>Date</th>"));
  EXPECT_TRUE(Has(page, "<td class=\"size\" title=\"2048 bytes\">2k</td>"));
  EXPECT_TRUE(Has(page, "<td>PHIL KATZ #12</td><td class=\"num\">1234</td><td><time datetime=\"2010-01-01\">"));
}

// The strict parser is strict: a page with parse errors fails it.
TEST(HtmlList, CheckerRefusesAPageWithParseErrors) {
  e2e::TempDir dir;
  const std::pair<const char*, const char*> pages[] = {
      {"no doctype", "<html><head><title>t</title></head><body></body></html>"},
      {"stray end tag", "<!DOCTYPE html><html><head><title>t</title></head><body><p>a</b></p></body></html>"},
      {"bare ampersand", "<!DOCTYPE html><html><head><title>t</title></head><body><p>a &x b</p></body></html>"},
  };
  for (const auto& [what, html] : pages) {
    std::ofstream(dir / "bad.html") << html;
    EXPECT_EQ(browser::CheckHtml(dir / "bad.html").status, 1) << what;
  }
  std::ofstream(dir / "good.html") << "<!DOCTYPE html><html><head><title>t</title></head><body><p>a</p></body></html>";
  EXPECT_EQ(browser::CheckHtml(dir / "good.html").status, 0);
}

// Without the long form the entries have three columns; an age limit is told.
TEST(HtmlList, ShortFormAndAgeLimit) {
  fixture::Listing l = fixture::DemoListing();
  l.header.long_form = false;
  l.header.days = 30;
  e2e::TempDir dir;
  const std::string page = WritePage(l, dir / "list.html");
  const json s = Summary(dir / "list.html");
  ASSERT_TRUE(s.is_object());
  EXPECT_FALSE(Has(page, "Uploaded by"));
  EXPECT_FALSE(Has(page, "PHIL KATZ"));
  EXPECT_TRUE(Has(page, "<tr class=\"more\"><td colspan=\"3\">"));
  EXPECT_TRUE(Has(s["text"], "Listing files 30 days old and newer."));
  // Files left out by the selections: the index tells how many of the directory's are listed.
  EXPECT_TRUE(Has(s["index"].dump() + s["text"].get<std::string>(), "1 of 5 files"));
}

// WWIV colour codes: a letter gives its PC colour as a class, a digit (the caller's own colour) and
// anything else leaves the text in the page's colour; the codes never show.
TEST(HtmlList, ColourCodesAsClasses) {
  struct Case {
    const char* description;
    const char* want;
  };
  const Case cases[] = {
      {"plain", "<td class=\"desc\">plain</td>"},
      {"\x03" "nyellow", "<td class=\"desc\"><span class=\"c14\">yellow</span></td>"},
      {"a\x03" "Bgreen\x03" "lred\x03" "0plain", "<td class=\"desc\">a<span class=\"c2\">green</span><span "
                                                 "class=\"c12\">red</span>plain</td>"},
      {"\x03" "5five \x03" "@at", "<td class=\"desc\">five at</td>"},
      {"\x03" "o<b>&amp;\x03", "<td class=\"desc\"><span class=\"c15\">&lt;b&gt;&amp;amp;</span></td>"},
      {"\x05" "6bg", "<td class=\"desc\">♣6bg</td>"},  // 05h is no WWIV code: its glyph, as the report has it
      {"\x03" "iblue\x03" "k", "<td class=\"desc\"><span class=\"c9\">blue</span></td>"},  // no empty span
  };
  for (const Case& c : cases) {
    fixture::Listing l;
    fixture::Directory d;
    d.event = ListedDirectory{"D", "D", "C:\\D\\", false, 1};
    fixture::File f;
    f.event.filename = "F       .TXT";
    f.event.description = c.description;
    d.files.push_back(f);
    l.directories.push_back(d);
    e2e::TempDir dir;
    const std::string page = WritePage(l, dir / "list.html");
    EXPECT_TRUE(Has(page, c.want)) << c.description << "\n" << page.substr(page.find("<tbody>"), 200);
    EXPECT_EQ(browser::CheckHtml(dir / "list.html").status, 0) << c.description;
  }
}

// Headless Chromium renders the page: a PNG of it, and in the text of the page it has built every
// directory and file name, with <, & and " shown as text.
TEST(HtmlList, RenderedByChromium) {
  const fixture::Listing l = fixture::DemoListing();
  e2e::TempDir dir;
  WritePage(l, dir / "list.html");

  const fs::path shot = dir / "phone.png";
  e2e::RunResult r = browser::Chromium(dir.path(), dir / "list.html",
                                       {"--window-size=412,900", "--screenshot=" + shot.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  unsigned width = 0, height = 0;
  ASSERT_TRUE(browser::PngSize(shot, &width, &height)) << r.err;
  EXPECT_EQ(width, 412u);
  EXPECT_EQ(height, 900u);

  r = browser::Chromium(dir.path(), dir / "list.html", {"--dump-dom"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(Has(r.out, "</html>")) << r.out.substr(0, 200) << r.err;
  std::ofstream(dir / "dom.html") << r.out;
  const json s = Summary(dir / "dom.html", /*strict=*/false);
  ASSERT_TRUE(s.is_object());
  CheckPageText(s, l);
  EXPECT_TRUE(Has(s["text"], "Tom & Jerry <b>\"cartoon\"</b> notes"));
}

}  // namespace
