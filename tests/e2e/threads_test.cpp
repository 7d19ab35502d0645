// The listing on several threads: whatever VANTRIX_THREADS says, a run writes the report, the lists
// (FILES.BBS, HTML and JSON) and the log that one thread writes, keys and repeated names across
// directories included.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/mini_bbs.h"

namespace {

using minibbs::Ago;
using minibbs::Dir;
using minibbs::File;
using minibbs::kDay;

constexpr int kDirectories = 24;

std::string Name(char kind, int k) { return std::string(1, kind) + std::to_string(k) + ".ZIP"; }
// Every fifth directory's B file is a picture: a good one, then a damaged one.
std::string BName(int k) { return "B" + std::to_string(k) + (k % 5 == 0 ? ".GIF" : ".ZIP"); }

// Each directory begins with the name the one before it ended with, so its first record is not
// listed; around them directories that are left out, skipped, empty, cut short, on CD-ROM, without
// an .EXT file, without a folder, one too large to be listed ahead, one with a record beyond its
// count and one whose data files are named in lower case. On disk some files are
// there, some in another case, some of another size, one is a folder, and D21 shares D20's folder
// and lists D20's FILES.BBS.
minibbs::Bbs ManyDirectories() {
  minibbs::Bbs b;
  std::vector<std::string> inc;
  for (int k = 0; k < kDirectories; ++k) {
    const std::string data = "D" + std::to_string(k);
    std::vector<bbswriter::UploadsRec> files;
    if (k > 0) files.push_back(File(Name('L', k - 1), "Repeated from the last directory", 1024));
    files.push_back(File(Name('A', k), "Old file", 2048, Ago(30 * kDay)));
    files.push_back(File(BName(k), "Text \x03" "3coloured", 3072));
    if (k == 21) files.push_back(File("D20.BBS", "The list of the directory before", 1024));
    files.push_back(File(Name('L', k), "Last of its directory", 4096));
    const std::string folder = k == 21 ? "D20" : data;
    minibbs::Directory d = Dir("Directory " + std::to_string(k), data, "FILES\\" + folder + "\\", files);
    if (k % 3 != 2)
      d.ext = {{bbswriter::AlignedName(BName(k)), bbswriter::ExtText({"Line one of " + data, "Line two"}), {}}};
    const std::string on_disk = "FILES/" + folder + "/";
    if (k % 2 == 0) b.sized[on_disk + Name('A', k)] = 5000;
    if (k % 4 == 1) b.sized[on_disk + "a" + std::to_string(k) + ".zip"] = 70000;  // in another case
    if (k % 10 == 0) b.files[on_disk + BName(k)] = bbswriter::GifHeader("GIF89a", 640, 480, 0xF7);
    if (k % 10 == 5) b.files[on_disk + BName(k)] = bbswriter::GifHeader("GIF88a", 640, 480, 0xF7);
    if (k == 6) b.folders.push_back(on_disk + Name('L', k));  // a folder where a file is named
    if (k == 14) b.sized[on_disk + Name('L', k)] = 1024;
    if (k == 4) d.has_dir = false;                // skipped, with its log lines
    if (k == 7) d.files.clear();                  // no records
    if (k == 9) d.rec.mask = bbswriter::directory::kMaskCdrom;
    if (k == 11)                                  // a header count above the records present
      d.dir_bytes = bbswriter::DirHeader(9) + bbswriter::EncodeUploads(File(Name('L', 10), "Repeat", 1024)) +
                    bbswriter::EncodeUploads(File(Name('C', k), "Only one", 1024));
    if (k == 14)                                  // more records than are listed ahead
      for (int i = 0; i < 33000; ++i) d.files.push_back(File(Name('L', k), "Many of one name", 1024));
    if (k == 22) {                                // a record beyond the header's count
      d.dir_bytes = bbswriter::DirFile(d.files);
      *d.dir_bytes += bbswriter::EncodeUploads(File(Name('X', k), "Not counted", 1024));
    }
    if (k == 19) {  // its .DIR and .EXT files named in lower case on disk, as on a WWIV 5 board
      b.files["DATA/d19.dir"] = bbswriter::DirFile(d.files);
      d.has_dir = false;
      for (const bbswriter::ExtEntry& e : d.ext) b.files["DATA/d19.ext"] += bbswriter::EncodeExt(e);
      d.ext.clear();
    }
    b.dirs.push_back(d);
    if (k != 13) b.folders.push_back("FILES/" + data);  // D13's folder is not there
    if (k != 17) inc.push_back(data);  // left out: the next one repeats a name not examined
  }
  b.inc = inc;
  return b;
}

struct ThreadCase {
  std::string name;
  std::vector<std::string> args;
  std::string keys;
  bool unwritable_lists = false;  // the lists of D5 and D15 lead to a full device
};
const char* const kUnwritableLists[] = {"D5", "D15"};
void PrintTo(const ThreadCase& c, std::ostream* os) { *os << c.name; }

class ThreadCounts : public ::testing::TestWithParam<ThreadCase> {};

// Where two texts first differ, with a little of each from there; empty when they are the same
// (a whole listing is too large for a readable difference).
std::string FirstDifference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  return "at byte " + std::to_string(at) + ": \"" + a.substr(at, 60) + "\" / \"" + b.substr(at, 60) + "\"";
}

std::string FirstDifference(const minibbs::Tree& a, const minibbs::Tree& b) {
  for (const auto& [name, text] : a) {
    auto other = b.find(name);
    if (other == b.end()) return name + " missing";
    if (std::string d = FirstDifference(text, other->second); !d.empty()) return name + " " + d;
  }
  for (const auto& entry : b)
    if (!a.count(entry.first)) return entry.first + " extra";
  return "";
}

minibbs::Outcome RunWithThreads(const ThreadCase& tc, const std::string& threads) {
  e2e::TempDir dir;
  ManyDirectories().Write(dir.path());
  if (tc.unwritable_lists)
    for (const char* data : kUnwritableLists)
      std::filesystem::create_symlink("/dev/full", dir / "FILES" / data / (std::string(data) + ".BBS"));
  e2e::RunOptions options;
  options.args = tc.args;
  options.input = tc.keys;
  options.env = {{"VANTRIX_THREADS", threads}};
  return minibbs::RunIn(dir.path(), options);
}

TEST_P(ThreadCounts, WriteWhatOneThreadWrites) {
  const ThreadCase& tc = GetParam();
  const minibbs::Outcome one = RunWithThreads(tc, "1");
  ASSERT_EQ(one.status, 0);
  ASSERT_TRUE(one.written.count("VANTRIX.LST"));
  for (const std::string& arg : tc.args) {  // the lists asked for are written
    if (arg.starts_with("--html=") || arg.starts_with("--json=")) {
      ASSERT_TRUE(one.written.count(arg.substr(7))) << arg;
    }
  }
  ASSERT_FALSE(one.run.screens.empty());
  if (tc.unwritable_lists)  // each list's error line right after its directory's lines
    for (const char* data : kUnwritableLists) {
      const std::string name = std::string("FILES\\") + data + "\\" + data + ".BBS";
      const std::string lines = e2e::Crlf(">>> Creating " + name + " (FILES.BBS)\n    Number of files: 4\nERR: Error writing " +
                                          name + "!\n\xF9\xF9\xF9Processing: ");
      EXPECT_NE(one.log.find(lines), std::string::npos) << one.log;
    }
  for (const std::string threads : {"2", "3", "16"}) {
    const minibbs::Outcome many = RunWithThreads(tc, threads);
    EXPECT_EQ(many.status, 0) << threads;
    EXPECT_EQ(FirstDifference(one.written, many.written), "") << threads << " threads";
    EXPECT_EQ(FirstDifference(one.log, many.log), "") << threads << " threads";
    // The status screen at the end.
    EXPECT_EQ(FirstDifference(one.run.screens, many.run.screens), "") << threads << " threads";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Listings, ThreadCounts,
    ::testing::Values(ThreadCase{"Quiet", {"/Q"}, ""}, ThreadCase{"ListsLongFormAndPaths", {"/Q", "/F", "/L", "/V"}, ""},
                      ThreadCase{"AgeMaskAndHighAscii", {"/Q", "/N14", "/KL*.ZIP", "/H"}, ""},
                      ThreadCase{"StatusScreen", {"/F"}, ""}, ThreadCase{"KeyStopsTheFirstDirectory", {"/Q"}, "X"},
                      ThreadCase{"SizesExistenceAndPictures", {"/Q", "/Z", "/X", "/G"}, ""},
                      ThreadCase{"SizesAndExistenceWithLists", {"/Q", "/Z", "/X", "/F"}, ""},
                      ThreadCase{"ListsOfWhichTwoCannotBeWritten", {"/Q", "/F"}, "", true},
                      ThreadCase{"PicturesOnTheStatusScreen", {"/G", "/F", "/L"}, ""},
                      ThreadCase{"KeyAfterTwoFlips", {}, "ffX"},
                      ThreadCase{"HtmlAndJsonLists", {"/Q", "/E", "--html=LIST.HTM", "--json=LIST.JSN"}, ""},
                      ThreadCase{"HtmlAndJsonListsWithEveryFinding",
                                 {"/Q", "/E", "/Z", "/X", "/G", "/F", "/L", "--html=LIST.HTM", "--json=LIST.JSN"}, ""},
                      ThreadCase{"HtmlAndJsonListsAgeAndMask", {"/Q", "/N14", "/KL*.ZIP", "/H", "--json=LIST.JSN"}, ""},
                      ThreadCase{"KeyStopsTheHtmlList", {"/G", "/F", "--html=LIST.HTM"}, "ffX"},
                      ThreadCase{"KeyStopsBothLists", {"/E", "--html=LIST.HTM", "--json=LIST.JSN"}, "fX"}),
    [](const ::testing::TestParamInfo<ThreadCase>& i) { return i.param.name; });

// What the fixture lists: a directory's first record repeats the name examined last and is not
// listed, but after a skipped, an empty and a left-out directory the name before is older, and a
// cut-short directory ends on another name; the large one lists three of its 33,004 records; the
// one named in lower case on disk has its extended descriptions.
TEST(ThreadCounts, RepeatedNamesAcrossDirectoriesAreListedOnce) {
  for (const std::string threads : {"1", "4"}) {
    const minibbs::Outcome o = RunWithThreads({"Quiet", {"/Q", "/E"}, ""}, threads);
    ASSERT_EQ(o.status, 0);
    const std::string& report = o.written.at("VANTRIX.LST");
    for (const char* listed : {"L4      .ZIP  1k", "L7      .ZIP  1k", "L11     .ZIP  1k", "L17     .ZIP  1k",
                               "C11     .ZIP  1k"})
      EXPECT_NE(report.find(listed), std::string::npos) << listed << ", " << threads << " threads";
    for (const char* dropped :
         {"L0      .ZIP  1k", "L10     .ZIP  1k", "L13     .ZIP  1k", "L16     .ZIP  1k", "X22     .ZIP  1k"})
      EXPECT_EQ(report.find(dropped), std::string::npos) << dropped << ", " << threads << " threads";
    EXPECT_NE(report.find("Total Number of Files Listed: 66\r\n"), std::string::npos) << threads << " threads";
    EXPECT_NE(report.find("Line one of D19"), std::string::npos) << "from d19.ext, " << threads << " threads";
  }
}

}  // namespace
