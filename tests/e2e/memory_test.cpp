// Peak memory of whole runs whose inputs are far larger than what the programs read of them: each
// input is read only as far as it is used (24 chain lines, 20 settings lines, one colour line, the
// 5660 bytes of CONFIG.DAT, 13 bytes of a GIF), the inclusion file keeps only what can select a
// directory, and an .EXT file's index holds no text. The peak is the one /usr/bin/time reports for
// the program and the children it waited for.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/mini_bbs.h"
#include "tools/bbs_writer.h"

namespace {

namespace fs = std::filesystem;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr long kSmallRunKiB = 64 * 1024;  // every run but one of a huge .EXT index

struct Measured {
  e2e::RunResult run;
  long peak_kib = -1;
};

// The program run under /usr/bin/time in `folder`.
Measured RunMeasured(const fs::path& folder, const std::string& binary, const std::vector<std::string>& args) {
  e2e::TempDir io;
  const fs::path rss = io / "peak";
  e2e::RunOptions o;
  o.binary = "/usr/bin/time";
  o.args = {"-f", "%M", "-o", rss.string(), binary};
  o.args.insert(o.args.end(), args.begin(), args.end());
  Measured m;
  m.run = e2e::Run(folder, o);
  m.peak_kib = std::atol(e2e::ReadFile(rss).c_str());
  return m;
}

struct MemoryCase {
  std::string name;
  std::string big_file;             // made this large after the standard small BBS is written
  std::optional<std::string> head;  // its first bytes; unset: the BBS's own file is made larger
  std::uint64_t size;
  std::vector<std::string> args;
  std::string binary;
  std::string log_has;     // lines of the log
  std::string report_has;  // a text of the report (empty: not looked at)
};
void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class BigInput : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(BigInput, IsReadOnlyAsFarAsItIsUsed) {
  const MemoryCase& c = GetParam();
  e2e::TempDir dir;
  minibbs::Small().Write(dir.path());
  if (c.head) bbswriter::WriteFile(dir / c.big_file, *c.head);
  fs::resize_file(dir / c.big_file, c.size);  // the rest reads as zeros and takes no room on disk
  Measured m = RunMeasured(dir.path(), c.binary, c.args);
  EXPECT_EQ(m.run.status, 0) << m.run.err;
  EXPECT_GT(m.peak_kib, 0);
  EXPECT_LT(m.peak_kib, kSmallRunKiB);
  const std::string log = e2e::ReadFile(dir / "VANTRIX.LOG");
  EXPECT_NE(log.find(c.log_has), std::string::npos) << c.log_has << "\n" << log;
  if (!c.report_has.empty()) {
    EXPECT_NE(e2e::ReadFile(dir / "VANTRIX.LST").find(c.report_has), std::string::npos) << c.report_has;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BigInput,
    ::testing::Values(
        // 24 lines of 79 characters are read of a chain file of 2 GiB.
        MemoryCase{"ChainFile", "CHAIN.TXT", "", 2 * kGiB, {"/."}, VANTRIX_BIN,
                   "*>*>*> VANTRIX is executing from WWIV (Node 0 -- CHAIN.TXT)! <*<*<*\r\n"
                   "       User executing program: \r\n",
                   "Total Number of Files Listed: "},
        // A settings file of 2 GiB is counted to its 21st line and rejected; the editor writes
        // the defaults and the run goes on. The editor's own reader counts the same way.
        MemoryCase{"SettingsFile", "VANTRIX.INI", "1030\r\n", 2 * kGiB, {}, VANTRIX_BIN,
                   "\xFA\xF9> VANTRIX.INI is the wrong size -- auto-executing VTXCFG program.\r\n",
                   "Total Number of Files Listed: "},
        MemoryCase{"SettingsFileInTheEditor", "VANTRIX.INI", "1030\r\n", 2 * kGiB, {}, VTXCFG_BIN,
                   "VANTRIX.INI is of an incorrect length - recreating now.\r\n", ""},
        MemoryCase{"ColourFile", "COLORS.TXT", "", 2 * kGiB, {"/WCOLORS.TXT"}, VANTRIX_BIN,
                   "   Using COLORS.TXT custom color file.\r\n", "ABC     .ZIP"},
        // Read whole, but only the names of directories are kept of it.
        MemoryCase{"InclusionFile", "VANTRIX.INC", std::nullopt, kGiB / 4, {}, VANTRIX_BIN,
                   "\xF9\xF9\xF9Processing: UPLOADS\r\n", "ABC     .ZIP"},
        MemoryCase{"ConfigDat", "CONFIG.DAT", std::nullopt, 2 * kGiB, {}, VANTRIX_BIN,
                   "\xF9\xF9\xF9Processing: UPLOADS\r\n", "File Listing for: Test BBS (555-0100)"},
        MemoryCase{"Picture", "FILES/PICS/SUNSET.GIF", std::nullopt, 2 * kGiB, {"/G"}, VANTRIX_BIN,
                   "/G toggle (Get GIF size and color)\r\n", "(640x480 -- 256 colors)"}),
    [](const auto& info) { return info.param.name; });

// An .EXT file of six million entries without text (90 MB): its index costs about 16 bytes an entry
// and holds no copy of the file, and the texts listed are those a search from the start finds (the
// first entry of a name).
TEST(BigExtFile, IsListedWithASmallIndex) {
  constexpr int kEntries = 6000000;
  constexpr long kLimitKiB = 160 * 1024;
  e2e::TempDir dir;
  minibbs::Bbs bbs = minibbs::Small();
  bbs.dirs.resize(1);  // UPLOADS: ABC.ZIP, README.TXT, GONE.ARJ
  bbs.dirs[0].ext.clear();
  bbs.inc = std::vector<std::string>{"UPLOADS"};
  bbs.Write(dir.path());
  const std::string abc = bbswriter::AlignedName("ABC.ZIP");
  const std::string readme = bbswriter::AlignedName("README.TXT");
  std::string ext;
  ext.reserve(static_cast<size_t>(kEntries) * 15 + 4096);
  char name[16];
  for (int i = 0; i < kEntries; ++i) {
    if (i == kEntries / 2) ext += bbswriter::EncodeExt({abc, bbswriter::ExtText({"In the middle"}), {}});
    std::snprintf(name, sizeof name, "F%07d.DAT", i);
    ext += bbswriter::EncodeExt({name, "", {}});
  }
  ext += bbswriter::EncodeExt({abc, bbswriter::ExtText({"A later entry of the same name"}), {}});
  ext += bbswriter::EncodeExt({readme, bbswriter::ExtText({"At the very end", "and its second line"}), {}});
  bbswriter::WriteFile(dir / "DATA" / "UPLOADS.EXT", ext);
  ext = std::string();

  Measured m = RunMeasured(dir.path(), VANTRIX_BIN, {"/E", "/Q"});
  EXPECT_EQ(m.run.status, 0) << m.run.err;
  EXPECT_GT(m.peak_kib, 0);
  EXPECT_LT(m.peak_kib, kLimitKiB);
  const std::vector<std::string> lines = e2e::Lines(e2e::ReadFile(dir / "VANTRIX.LST"));
  auto after = [&](const std::string& entry_start) {
    std::vector<std::string> following;
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(entry_start, 0) == 0)
        for (size_t k = i + 1; k < lines.size() && lines[k].rfind(std::string(21, ' '), 0) == 0; ++k)
          following.push_back(lines[k].substr(21));
    return following;
  };
  EXPECT_EQ(after(abc), (std::vector<std::string>{"In the middle"}));
  EXPECT_EQ(after(readme), (std::vector<std::string>{"At the very end", "and its second line"}));
  EXPECT_EQ(after(bbswriter::AlignedName("GONE.ARJ")), std::vector<std::string>{});
}

}  // namespace
