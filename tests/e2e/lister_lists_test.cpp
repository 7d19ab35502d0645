// The lister's HTML and JSON lists (--html, --json), written in the run that writes the report:
// held against that report, parsed and rendered, refused over the BBS's files, and kept whole when a
// write fails.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/browser.h"
#include "tests/support/e2e.h"
#include "tests/support/mini_bbs.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What the report lists: each directory's banner name and its entries (name without blanks, size
// field as written), and the totals.
struct ReportEntry {
  // Blanks are removed on reading, so "ALPHA   .ZIP" in the report is held as "ALPHA.ZIP", the
  // form the JSON list is compared in.
  std::string name;
  std::string size;  // "49k", or "N/A" for a file found missing
};
struct ReportDirectory {
  std::string name;
  std::vector<ReportEntry> files;
};
struct Report {
  std::vector<ReportDirectory> directories;
  // Both totals keep -1 when the report has no such line, a value no real total can equal, so a
  // report cut short is not taken for an empty one.
  long files = -1;
  long kilobytes = -1;
};

// Strips blanks at both ends and no other whitespace. For " N/A " a is 1 and b is 3, which gives
// three characters; a string of blanks alone has no first non-blank and gives an empty string.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  size_t b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Works as a small state machine over the lines: a banner opens a directory, and the entries after
// it go to the directory opened last.
Report ReadReport(const fs::path& file) {
  Report report;
  std::istringstream in(e2e::ReadFile(file));
  // The greedy name group runs to the last " : N files" before the closing \xC6, so a name that
  // itself holds " : " is still taken whole.
  const std::regex banner("Directory Name : (.*) : [0-9]+ files\xC6");
  // Twelve name characters with the dot in ninth place, two blanks, a size column of five, two
  // blanks. An indented line has no dot in that place and is passed over.
  const std::regex entry("^(.{8}\\..{3})  (.{5})  ");
  const std::regex files("Total Number of Files Listed: ([0-9]+)");
  const std::regex bytes("Total Number of Bytes: ([0-9]+)k");
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    // The report ends its lines with CR LF and getline takes away just the LF. The empty test must
    // come first, since back() on an empty string is undefined.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (std::regex_search(line, m, banner)) {
      report.directories.push_back({m[1].str(), {}});
    } else if (std::regex_search(line, m, entry) && !report.directories.empty()) {
      std::string name;
      for (char c : m[1].str())
        if (c != ' ') name += c;
      report.directories.back().files.push_back({name, Trim(m[2].str())});
    } else if (std::regex_search(line, m, files)) {
      report.files = std::stol(m[1].str());
    } else if (std::regex_search(line, m, bytes)) {
      report.kilobytes = std::stol(m[1].str());
    }
  }
  return report;
}

// The JSON list against the report of the same run: every directory and file in order, each size
// as the report shows it, and the totals.
void ExpectSameListing(const json& list, const Report& report) {
  // An ASSERT leaves this helper but not the calling test. The counts must agree before the loops
  // index both sides with the same number.
  ASSERT_EQ(list["directories"].size(), report.directories.size());
  long listed = 0;
  for (size_t d = 0; d < report.directories.size(); ++d) {
    const json& dir = list["directories"][d];
    const ReportDirectory& expected = report.directories[d];
    // Names are held against each other up to 30 characters; a difference beyond that is not
    // noticed.
    EXPECT_EQ(dir["name"].get<std::string>().substr(0, 30), expected.name.substr(0, 30)) << d;
    ASSERT_EQ(dir["files"].size(), expected.files.size()) << expected.name;
    for (size_t f = 0; f < expected.files.size(); ++f) {
      const json& file = dir["files"][f];
      SCOPED_TRACE(expected.files[f].name);
      EXPECT_EQ(file["name"], expected.files[f].name);
      const bool missing = file.value("missing", false);
      if (missing) {
        EXPECT_EQ(expected.files[f].size, "N/A");
      } else {
        // The disk size wins when the list gives one as a number, otherwise the recorded size is
        // used. The division drops the remainder: 2048 bytes must show as "2k" and 1023 as "0k".
        const uint64_t bytes = file.contains("real_size") && file["real_size"].is_number()
                                   ? file["real_size"].get<uint64_t>()
                                   : file["size"].get<uint64_t>();
        EXPECT_EQ(expected.files[f].size, std::to_string(bytes / 1024) + "k");
      }
      // Missing files are counted too, because the report's file total includes them.
      ++listed;
    }
  }
  EXPECT_EQ(list["totals"]["files"].get<long>(), report.files);
  EXPECT_EQ(listed, report.files);
  EXPECT_EQ(list["totals"]["kilobytes"].get<long>(), report.kilobytes);
}

// The label becomes the last part of the test's name, so it has to be unique in the suite and made
// of letters, digits and underscores.
struct SwitchSet {
  const char* label;
  std::vector<std::string> switches;
};

class ListsOfARun : public ::testing::TestWithParam<SwitchSet> {};

TEST_P(ListsOfARun, JsonHoldsWhatTheReportLists) {
  e2e::TempDir dir;
  e2e::MakeBbs(dir.path(), {"--dirs", "14", "--files", "30"});
  std::vector<std::string> args = GetParam().switches;
  args.push_back("--json=LIST.JSN");
  args.push_back("--html=LIST.HTM");
  const e2e::RunResult r = e2e::RunVantrix(dir.path(), args);
  ASSERT_EQ(r.status, 0) << r.err;
  const Report report = ReadReport(dir / "VANTRIX.LST");
  // Rejects a report without totals (-1) as well as one with no files, for which the comparison
  // below would succeed without checking a single entry.
  ASSERT_GT(report.files, 0);
  const json list = json::parse(e2e::ReadFile(dir / "LIST.JSN"));
  ExpectSameListing(list, report);
  ASSERT_TRUE(browser::PageSummary(dir / "LIST.HTM").is_object());

  const std::string log = e2e::ReadFile(dir / "VANTRIX.LOG");
  const size_t opening = log.find("   Opening VANTRIX.LST in create mode.");
  const size_t html = log.find("   Writing HTML list LIST.HTM.");
  const size_t jsn = log.find("   Writing JSON list LIST.JSN.");
  // find gives npos, the largest size_t, for a line that is absent. Without the opening line the
  // first comparison fails, and without the HTML line the second does. A missing JSON line would
  // satisfy both, hence the separate test for npos.
  EXPECT_LT(opening, html);
  EXPECT_LT(html, jsn);
  EXPECT_NE(jsn, std::string::npos);
}

// The sets change what the report shows: sizes and missing marks from the disk, fewer files
// through age and mask, fewer directories through level and CD-ROM. The JSON list has to follow in
// each case.
INSTANTIATE_TEST_SUITE_P(Switches, ListsOfARun,
                         ::testing::Values(SwitchSet{"plain", {}}, SwitchSet{"extended", {"/E", "/M"}},
                                           SwitchSet{"disk", {"/X", "/Z", "/G"}},
                                           SwitchSet{"age_mask", {"/N30", "/K*.ZIP"}},
                                           SwitchSet{"dsl_nocd", {"/DS20", "/!", "/E"}},
                                           SwitchSet{"all", {"/E", "/M", "/X", "/Z", "/G", "/H"}}),
                         [](const auto& info) { return std::string(info.param.label); });

// A board whose directory, file name and description hold the characters HTML gives meaning to.
minibbs::Bbs MarkupBoard() {
  minibbs::Bbs b;
  minibbs::Directory d = minibbs::Dir("Tools <&\"> here", "TOOLS", "FILES\\TOOLS\\",
                                      {minibbs::File("A<B&C\"D.ZIP", "Use <b> & \"quotes\" here", 4096),
                                       minibbs::File("PLAIN.TXT", "Nothing special", 2048)});
  // The extended text is keyed by the aligned name, not the plain one; an entry under an unaligned
  // name is not found by the lister.
  d.ext = {{bbswriter::AlignedName("A<B&C\"D.ZIP"), bbswriter::ExtText({"x < y && \"z\""}), {}}};
  b.dirs.push_back(d);
  b.folders.push_back("FILES/TOOLS");
  return b;
}

// The same four texts are followed through the JSON list and the page's text, and the first three
// also through the DOM that Chromium gives back.
TEST(ListerLists, MarkupCharactersShowAsText) {
  e2e::TempDir dir;
  MarkupBoard().Write(dir.path());
  const e2e::RunResult r = e2e::RunVantrix(dir.path(), {"/E", "--html=LIST.HTM", "--json=LIST.JSN"});
  ASSERT_EQ(r.status, 0) << r.err;
  const json list = json::parse(e2e::ReadFile(dir / "LIST.JSN"));
  // Indexing a const JSON array out of range is undefined, so the count is settled before element
  // 0 is used.
  ASSERT_EQ(list["directories"].size(), 1u);
  EXPECT_EQ(list["directories"][0]["name"], "Tools <&\"> here");
  EXPECT_EQ(list["directories"][0]["files"][0]["name"], "A<B&C\"D.ZIP");
  EXPECT_EQ(list["directories"][0]["files"][0]["description"], "Use <b> & \"quotes\" here");
  EXPECT_EQ(list["directories"][0]["files"][0]["extended"][0], "x < y && \"z\"");

  const json page = browser::PageSummary(dir / "LIST.HTM");
  ASSERT_TRUE(page.is_object());
  const std::string text = page["text"];
  for (const char* shown : {"Tools <&\"> here", "A<B&C\"D.ZIP", "Use <b> & \"quotes\" here", "x < y && \"z\""})
    EXPECT_NE(text.find(shown), std::string::npos) << shown;
  // The description holds a literal <b>. A count above zero would mean it reached the page as
  // markup; value() gives 0 when the tag does not occur.
  EXPECT_EQ(page["tags"].value("b", 0), 0);  // no element made from the description

  // As the browser shows it: its DOM read back as a browser parses.
  e2e::RunResult dom = browser::Chromium(dir.path(), dir / "LIST.HTM", {"--dump-dom"});
  ASSERT_EQ(dom.status, 0) << dom.err;
  // The unnamed stream is destroyed at the end of this statement, which closes and flushes the
  // file before the next line reads it.
  std::ofstream(dir / "DOM.HTM") << dom.out;
  const json rendered = browser::PageSummary(dir / "DOM.HTM", false);
  ASSERT_TRUE(rendered.is_object());
  const std::string rendered_text = rendered["text"];
  for (const char* shown : {"Tools <&\"> here", "A<B&C\"D.ZIP", "Use <b> & \"quotes\" here"})
    EXPECT_NE(rendered_text.find(shown), std::string::npos) << shown;
}

// The page of an mkbbs board in headless Chromium: a screenshot, and every directory and file name
// in the text it shows.
TEST(ListerLists, HtmlRendersEveryDirectoryAndFile) {
  e2e::TempDir dir;
  e2e::MakeBbs(dir.path(), {"--dirs", "8", "--files", "12"});
  const e2e::RunResult r = e2e::RunVantrix(dir.path(), {"/E", "/X", "--html=LIST.HTM", "--json=LIST.JSN"});
  ASSERT_EQ(r.status, 0) << r.err;
  const json list = json::parse(e2e::ReadFile(dir / "LIST.JSN"));
  ASSERT_TRUE(browser::PageSummary(dir / "LIST.HTM").is_object());

  // The window size is given so that the width of the screenshot is known; the height is read but
  // not compared.
  e2e::RunResult shot =
      browser::Chromium(dir.path(), dir / "LIST.HTM", {"--window-size=800,600", "--screenshot=" + (dir / "s.png").string()});
  ASSERT_EQ(shot.status, 0) << shot.err;
  unsigned width = 0, height = 0;
  ASSERT_TRUE(browser::PngSize(dir / "s.png", &width, &height));
  EXPECT_EQ(width, 800u);
  EXPECT_GT(fs::file_size(dir / "s.png"), 2000u);

  e2e::RunResult dom = browser::Chromium(dir.path(), dir / "LIST.HTM", {"--dump-dom"});
  ASSERT_EQ(dom.status, 0) << dom.err;
  std::ofstream(dir / "DOM.HTM") << dom.out;
  const json rendered = browser::PageSummary(dir / "DOM.HTM", false);
  ASSERT_TRUE(rendered.is_object());
  const std::string text = rendered["text"];
  size_t names = 0;
  // The expected names come from the JSON list of the same run, so the test needs no knowledge of
  // what the generated board holds.
  for (const json& d : list["directories"]) {
    EXPECT_NE(text.find(d["name"].get<std::string>()), std::string::npos) << d["name"];
    for (const json& f : d["files"]) {
      EXPECT_NE(text.find(f["name"].get<std::string>()), std::string::npos) << f["name"];
      ++names;
    }
  }
  // The loops would pass with an empty list, so a minimum number of names has to have been
  // checked.
  EXPECT_GT(names, 20u);
}

// A list named after a file the BBS or the run reads: the ERR line, reason 28, every file as it was.
TEST(ListerLists, RefusedOverABbsFile) {
  // The names cover a file in the root, a path with a backslash and a name in lower case. Each
  // gets a new board, so one refusal cannot hide the damage of another.
  for (const char* option : {"--html=CONFIG.DAT", "--json=DATA\\DIRS.DAT", "--json=VANTRIX.INI", "--html=vantrix.inc"}) {
    SCOPED_TRACE(option);
    e2e::TempDir dir;
    minibbs::Small().Write(dir.path());
    // A report from an earlier run is put in place: the refusal has to come before the lister
    // replaces it.
    std::ofstream(dir / "VANTRIX.LST") << "old report";
    const minibbs::Tree before = minibbs::Snapshot(dir.path());
    const minibbs::Outcome o = minibbs::RunIn(dir.path(), {"/E", option});
    EXPECT_EQ(o.status, 28) << o.run.err;
    // The message is evaluated on failure alone, when the map has an element, so begin() is not
    // dereferenced on an empty map.
    EXPECT_TRUE(o.written.empty()) << o.written.begin()->first;
    EXPECT_TRUE(o.removed.empty());
    // "--html=" and "--json=" are both seven characters long, so "--json=DATA\\DIRS.DAT" leaves
    // the path with its single backslash.
    std::string name = std::string(option).substr(7);
    EXPECT_NE(o.log.find("ERR: "), std::string::npos) << o.log;
    EXPECT_NE(o.log.find("Unknown error opening " + name + " in create mode."), std::string::npos) << o.log;
    EXPECT_EQ(minibbs::Snapshot(dir.path()).size(), before.size() + 1);  // and the log
  }
}

// The disk takes the report but not the lists (ulimit -f): reason 34 for the list, its old file kept,
// no temporary file left.
TEST(ListerLists, WriteErrorKeepsTheOldList) {
  for (const char* option : {"--html=LIST.HTM", "--json=LIST.JSN"}) {
    SCOPED_TRACE(option);
    e2e::TempDir dir;
    e2e::MakeBbs(dir.path(), {"--files", "60"});
    // Both old lists are planted whichever option is used, so the list that was not asked for is
    // also seen to stay as it was.
    std::ofstream(dir / "LIST.HTM") << "old html";
    std::ofstream(dir / "LIST.JSN") << "old json";
    e2e::RunOptions run;
    // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, a setting that survives exec, the write returns an error instead and the lister can
    // report it.
    run.binary = minibbs::Wrapper(dir.path(), "limited", "trap '' XFSZ; ulimit -f 280");  // 140 KiB
    run.args = {"/E", option};
    const minibbs::Outcome o = minibbs::RunIn(dir.path(), run);
    const std::string name = std::string(option).substr(7);
    EXPECT_EQ(o.status, 34) << o.run.err;
    EXPECT_NE(o.log.find("Error writing " + name + "!"), std::string::npos) << o.log;
    EXPECT_EQ(e2e::ReadFile(dir / "LIST.HTM"), "old html");
    EXPECT_EQ(e2e::ReadFile(dir / "LIST.JSN"), "old json");
    // The search covers the board's root, where the list is written, and looks for the marker
    // anywhere in the name.
    for (const auto& e : fs::directory_iterator(dir.path()))
      EXPECT_EQ(e.path().filename().string().find(".vtx-"), std::string::npos) << e.path();
  }
}

}  // namespace
