// Several nodes at work on one BBS at the same moment: two door runs (one of them speaking telnet), a
// run of /I: for one directory, a run making FILES.BBS lists with /X and /Z, and the settings editor
// saving and making an inclusion file, while another node uploads into a directory the runs list.
// Every program ends by itself with its reason, everything written is whole and of its exact form,
// the BBS's own files are as they were, and nothing temporary is left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/door.h"
#include "tests/support/e2e.h"
#include "tests/support/started.h"
#include "tests/support/uploading_node.h"
#include "tools/bbs_writer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kDirectories = 300;
const std::vector<std::string> kBbsArgs = {"--dirs", std::to_string(kDirectories), "--files", "40"};
const std::string kGrowing = "DIR00300";  // the directory the other node uploads into (the last one)
constexpr auto kGiveUp = std::chrono::seconds(240);  // a program still running then has hung
constexpr auto kPace = std::chrono::milliseconds(1);
constexpr int kMostUploads = 100000;

const std::string kRule(78, '\xC4');
const std::string kSystem = "Vantrix Demo BBS";

// ---- The BBS's own records, decoded here from their offsets.

struct DirInfo {
  std::string name, filename, path;
};

std::string Field(const std::string& rec, std::size_t offset, std::size_t width) {
  std::string s = rec.substr(offset, width);
  return s.substr(0, s.find('\0'));
}

std::vector<DirInfo> Directories(const fs::path& bbs) {
  const std::string table = e2e::ReadFile(bbs / "DATA" / "DIRS.DAT");
  std::vector<DirInfo> dirs;
  for (std::size_t at = 0; at + bbswriter::kDirectoryRecSize <= table.size(); at += bbswriter::kDirectoryRecSize) {
    const std::string rec = table.substr(at, bbswriter::kDirectoryRecSize);
    dirs.push_back({Field(rec, 0, 41), Field(rec, 41, 9), Field(rec, 50, 81)});
  }
  return dirs;
}

std::string HostPath(std::string dos) {
  std::replace(dos.begin(), dos.end(), '\\', '/');
  return dos;
}

// ---- The runs.

struct ListerRun {
  std::string name;
  std::vector<std::string> args;  // the switch that chains to a caller, if any, comes first
  std::string report;
  bool extended;  // /E: extended descriptions
  bool exists;    // /X: a file missing on disk gets " N/A "
  // Door runs only:
  std::string chain = {};  // the chain file, empty for a run at the console
  std::string node = {};   // the node number the log gives
  int ansi = 0;       // the chain file's ANSI flag
  int com = 0;        // its COM port
  std::string line = {};   // VANTRIX_COM<n>
};

std::vector<ListerRun> Runs() {
  return {
      {"door", {"/.", "/ODOOR1.LST"}, "DOOR1.LST", false, false, "CHAIN.TXT", "0", 0, 1, "fd:3"},
      {"telnet door", {"/.2", "/E", "/ODOOR2.LST"}, "DOOR2.LST", true, false, "CHAIN.002", "2", 1, 2, "fd:3,telnet"},
      {"one directory", {"/I:" + kGrowing, "/E", "/OONE.LST"}, "ONE.LST", true, false},
      {"FILES.BBS lists", {"/FF", "/X", "/Z", "/OFILES.LST"}, "FILES.LST", false, true},
  };
}

std::string CallerName(int com) { return com == 1 ? "FIRST CALLER" : "SECOND CALLER"; }

// The editor's keys: the inclusion-file maker making SOAK.INC (directory 1 yes, 2 no, all from the third),
// kept but not made the default; quiet mode on; COM1 at 3E0h; save.
const std::string kEditorKeys = "/\x1bSOAK.INC\rYNA" "YN" "D" "13e0\r" "*";

std::string Act(const std::string& text) { return "\xFA\xF9> " + text; }

// ---- A report read back by its form.

struct Section {
  std::string name;   // the directory's name in the banner
  std::uint32_t count = 0;  // the file count in the banner
  std::vector<std::string> lines;  // from the two empty lines before the banner to its last entry line
  int entries = 0;
  long long kbytes = 0;
};

struct Report {
  std::vector<Section> sections;
  long long files = -1, kbytes = -1;
};

std::string Centred(const std::string& text) { return std::string(40 - text.size() / 2, ' ') + text; }

std::string Banner(const std::string& name, std::uint32_t count) {
  return Centred("\xC4\xC4\xCD\xCD\xB5" "Directory Name : " + name + " : " + std::to_string(count) +
                 " files\xC6\xCD\xCD\xC4\xC4");
}

const std::string kCdromMark = Centred("\xC4\xC4\xAF" "CD-ROM\xAE\xC4\xC4");

bool IsExtendedLine(const std::string& line) { return line.size() >= 21 && line.compare(0, 21, std::string(21, ' ')) == 0; }

// An entry line: the stored name, the size text in five columns, the description in 59; its size in k
// (none for " N/A ").
bool ParseEntry(const std::string& line, std::optional<long long>& kbytes) {
  if (line.size() != 80 || line[8] != '.' || line.compare(12, 2, "  ") != 0 || line.compare(19, 2, "  ") != 0)
    return false;
  const std::string size = line.substr(14, 5);
  if (size == " N/A ") {
    kbytes.reset();
    return true;
  }
  std::size_t digits = 0;
  while (digits < size.size() && size[digits] >= '0' && size[digits] <= '9') ++digits;
  if (digits == 0 || digits >= size.size() || size[digits] != 'k' ||
      size.find_first_not_of(' ', digits + 1) != std::string::npos)
    return false;
  kbytes = std::stoll(size.substr(0, digits));
  return true;
}

// Reads a report written without /+ and without colour codes, failing the test at the first line out
// of form: the header, then per directory two empty lines, the centred banner, the CD-ROM mark where
// there is one, the rule and the entries (each followed by its extended lines), then the totals, which
// must match the entries.
Report ReadReport(const std::string& text, const std::string& what) {
  SCOPED_TRACE(what);
  Report r;
  EXPECT_TRUE(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) << "the report does not end a line";
  const std::vector<std::string> lines = e2e::Lines(text);
  const std::vector<std::string> header = {"Vantrix v2.10 - A master file lister and more - REPORT:", "",
                                           "File Listing for: " + kSystem + " (555-555-0100)", e2e::kReportDate,
                                           " With your SysOp: The SysOp"};
  if (lines.size() < header.size() + 4 || !std::equal(header.begin(), header.end(), lines.begin())) {
    ADD_FAILURE() << "no report header";
    return r;
  }
  std::size_t at = header.size();
  while (at + 3 < lines.size() && lines[at].empty() && lines[at + 1].empty() &&
         lines[at + 2].find("Directory Name : ") != std::string::npos) {
    Section s;
    const std::string& banner = lines[at + 2];
    const std::size_t name_at = banner.find("Directory Name : ") + 17;
    const std::size_t count_at = banner.rfind(" : ");
    const std::size_t files_at = banner.rfind(" files\xC6");
    if (count_at == std::string::npos || files_at == std::string::npos || count_at < name_at) {
      ADD_FAILURE() << "banner out of form: " << banner;
      return r;
    }
    s.name = banner.substr(name_at, count_at - name_at);
    s.count = static_cast<std::uint32_t>(std::stoul(banner.substr(count_at + 3, files_at - count_at - 3)));
    EXPECT_EQ(banner, Banner(s.name, s.count));
    s.lines = {"", "", banner};
    at += 3;
    if (at < lines.size() && lines[at] == kCdromMark) s.lines.push_back(lines[at++]);
    if (at >= lines.size() || lines[at] != kRule) {
      ADD_FAILURE() << "no rule under the banner of " << s.name;
      return r;
    }
    s.lines.push_back(lines[at++]);
    bool after_entry = false;
    for (; at < lines.size() && !lines[at].empty(); ++at) {
      std::optional<long long> k;
      if (after_entry && IsExtendedLine(lines[at])) {
        s.lines.push_back(lines[at]);
        continue;
      }
      if (!ParseEntry(lines[at], k)) {
        ADD_FAILURE() << "line " << at << " of " << s.name << " is no entry: " << ::testing::PrintToString(lines[at]);
        return r;
      }
      after_entry = true;
      ++s.entries;
      s.kbytes += k.value_or(0);
      s.lines.push_back(lines[at]);
    }
    EXPECT_LE(static_cast<std::uint32_t>(s.entries), s.count) << s.name;
    r.sections.push_back(s);
  }
  const std::vector<std::string> rest(lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end());
  long long files = 0, kbytes = 0;
  for (const Section& s : r.sections) {
    files += s.entries;
    kbytes += s.kbytes;
  }
  const std::vector<std::string> totals = {"", "", "Total Number of Files Listed: " + std::to_string(files),
                                           "       Total Number of Bytes: " + std::to_string(kbytes) + "k"};
  EXPECT_EQ(rest, totals) << "the totals, after " << r.sections.size() << " directories";
  r.files = files;
  r.kbytes = kbytes;
  return r;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

std::string EntryLine(const std::string& name, const std::string& size, const std::string& description) {
  return name + "  " + size + std::string(5 - size.size(), ' ') + "  " + description +
         std::string(59 - description.size(), ' ');
}

// The soak's report against the same run made alone on a copy of the BBS: every directory the same,
// but the one the other node uploaded into, which has the files it had and then the first of the
// uploaded ones, up to the count its banner gives. Returns how many uploaded files it lists.
int CompareWithRunAlone(const Report& soak, const Report& alone, const ListerRun& run, int uploaded) {
  SCOPED_TRACE(run.name);
  EXPECT_EQ(soak.sections.size(), alone.sections.size());
  int listed_uploads = -1;
  for (std::size_t i = 0; i < std::min(soak.sections.size(), alone.sections.size()); ++i) {
    const Section& s = soak.sections[i];
    const Section& a = alone.sections[i];
    if (a.name != s.name) {
      ADD_FAILURE() << "directory " << i << ": " << s.name << " instead of " << a.name;
      continue;
    }
    if (!a.name.starts_with("Directory " + std::to_string(kDirectories) + ":")) {
      EXPECT_EQ(s.lines, a.lines) << s.name;
      continue;
    }
    // The growing directory.
    listed_uploads = static_cast<int>(s.count - a.count);
    EXPECT_GE(listed_uploads, 0);
    EXPECT_LE(listed_uploads, uploaded);
    std::vector<std::string> expected = a.lines;
    expected[2] = Banner(a.name, s.count);
    for (int n = 1; n <= listed_uploads; ++n) {
      const std::string name = nodes::UploadingNode::Name(n);
      expected.push_back(EntryLine(name, run.exists ? " N/A " : "1k", nodes::UploadingNode::kDescription));
      if (run.extended) expected.push_back(std::string(21, ' ') + "Text of " + name);
    }
    EXPECT_EQ(s.lines.size(), expected.size());
    for (std::size_t l = 0; l < std::min(s.lines.size(), expected.size()); ++l) {
      if (s.lines[l] != expected[l]) {
        ADD_FAILURE() << "line " << l << " of the growing directory: " << ::testing::PrintToString(s.lines[l])
                      << " instead of " << ::testing::PrintToString(expected[l]);
        break;
      }
    }
  }
  EXPECT_GE(listed_uploads, 0) << "the growing directory is not listed";
  EXPECT_EQ(soak.files, alone.files + listed_uploads);
  EXPECT_EQ(soak.kbytes, alone.kbytes + (run.exists ? 0 : listed_uploads));
  return listed_uploads;
}

// ---- What the caller sees.

std::string CallerSees(const ListerRun& run, long long files, long long kbytes) {
  auto ansi = [&run](const char* code) { return run.ansi ? std::string("\x1b[") + code + "m" : std::string(); };
  std::string s = "\n" + ansi("1;36") + kSystem + " " + ansi("0;36") + "is building file list.\n\r" + ansi("0;32") +
                  "Processing " + ansi("1;32") + std::to_string(kDirectories) + " " + ansi("0;32") + "directories" +
                  ansi("1;37") + ":\r\n" + ansi("1;35") + "0000";
  for (int d = 0; d < kDirectories; ++d) {
    char counter[8];
    std::snprintf(counter, sizeof counter, "%4d", d);
    s += "\b\b\b\b" + ansi("1;35") + counter;
  }
  s += "\r\n\n" + ansi("0;31") + "Total files" + ansi("1;37") + ": " + ansi("1;31") + std::to_string(files);
  s += ansi("0;31") + "\r\nTotal bytes" + ansi("1;37") + ": " + ansi("1;31") + std::to_string(kbytes) + "k\n\n\r";
  return s;
}

// ---- Files of the BBS folder.

// Every file under `root` by relative path ('/' separators), with its size.
std::map<std::string, std::uintmax_t> Listing(const fs::path& root) {
  std::map<std::string, std::uintmax_t> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), root).generic_string();
    out[rel] = it->is_regular_file() && !it->is_symlink() ? it->file_size() : 0;
  }
  return out;
}

// The BBS's own files, byte for byte: CONFIG.DAT, everything in DATA but the growing pair, the chain
// files and the inclusion file the runs read.
std::map<std::string, std::string> BbsFiles(const fs::path& bbs) {
  std::map<std::string, std::string> out;
  for (const char* name : {"CONFIG.DAT", "CHAIN.TXT", "CHAIN.002", "VANTRIX.INC"}) out[name] = e2e::ReadFile(bbs / name);
  for (const auto& e : fs::directory_iterator(bbs / "DATA")) {
    const std::string name = e.path().filename().string();
    if (name != kGrowing + ".DIR" && name != kGrowing + ".EXT") out["DATA/" + name] = e2e::ReadFile(e.path());
  }
  return out;
}

void MakeBbs(const fs::path& dir) {
  e2e::MakeBbs(dir, kBbsArgs);
  bbswriter::WriteFile(dir / "CHAIN.TXT", door::ChainFile(CallerName(1), 0, 1));
  bbswriter::WriteFile(dir / "CHAIN.002", door::ChainFile(CallerName(2), 1, 2));
}

std::vector<std::string> LinesOf(const std::string& log) { return e2e::Lines(e2e::LogWithoutTimes(log)); }

std::size_t CountLines(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// `wanted` appears in `lines` in its order (other lines may come between).
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
  std::size_t w = 0;
  for (const std::string& l : lines)
    if (w < wanted.size() && l == wanted[w]) ++w;
  return w == wanted.size();
}

// Long texts compared, showing only where they part.
void ExpectSameText(const std::string& actual, const std::string& expected, const std::string& what) {
  if (actual == expected) return;
  const std::size_t at = static_cast<std::size_t>(
      std::mismatch(actual.begin(), actual.begin() + static_cast<std::ptrdiff_t>(std::min(actual.size(), expected.size())),
                    expected.begin())
          .first -
      actual.begin());
  const std::size_t from = at < 40 ? 0 : at - 40;
  ADD_FAILURE() << what << ": " << actual.size() << " bytes instead of " << expected.size() << ", parting at byte " << at
                << ":\n  " << ::testing::PrintToString(actual.substr(from, 120)) << "\ninstead of\n  "
                << ::testing::PrintToString(expected.substr(from, 120));
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

TEST(MultiNodeSoak, FourListerRunsAndTheEditorWhileANodeUploads) {
  const std::vector<ListerRun> runs = Runs();

  // Each run made alone, on a BBS made the same way, is what the runs of the soak are held to.
  e2e::TempDir alone_dir;
  MakeBbs(alone_dir.path());
  std::vector<Report> alone;
  for (const ListerRun& run : runs) {
    e2e::RunOptions o;
    for (const std::string& a : run.args)
      if (!a.starts_with("/.")) o.args.push_back(a);
    e2e::RunResult r = e2e::Run(alone_dir.path(), o);
    ASSERT_EQ(r.status, 0) << run.name << " alone: " << r.err;
    alone.push_back(ReadReport(e2e::ReadFile(alone_dir / run.report), run.name + " alone"));
  }

  e2e::TempDir dir;
  MakeBbs(dir.path());
  const fs::path bbs = dir.path();
  const std::vector<DirInfo> dirs = Directories(bbs);
  ASSERT_EQ(dirs.size(), static_cast<std::size_t>(kDirectories));
  ASSERT_EQ(dirs.back().filename, kGrowing);
  const std::map<std::string, std::string> bbs_before = BbsFiles(bbs);
  const std::map<std::string, std::uintmax_t> listing_before = Listing(bbs);
  const std::string grow_dir_before = e2e::ReadFile(bbs / "DATA" / (kGrowing + ".DIR"));
  const std::string grow_ext_before = e2e::ReadFile(bbs / "DATA" / (kGrowing + ".EXT"));

  // The other node is at work before the runs start and until they have all ended.
  nodes::UploadingNode node(bbs / "DATA" / (kGrowing + ".DIR"), bbs / "DATA" / (kGrowing + ".EXT"), kPace,
                            kMostUploads);
  ASSERT_TRUE(node.started());

  const Clock::time_point start = Clock::now();
  std::vector<Clock::time_point> ended(runs.size() + 1, start);
  {
    // Every program is started (held back at the gate) before any caller is played.
    e2e::StartGate gate;
    std::vector<std::unique_ptr<door::StartedDoor>> doors(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (runs[i].chain.empty()) continue;
      door::DoorRun d;
      d.args = runs[i].args;
      d.env = {{"VANTRIX_COM" + std::to_string(runs[i].com), runs[i].line}};
      d.give_up = kGiveUp;
      d.gate = &gate;
      doors[i] = std::make_unique<door::StartedDoor>(bbs, d);
    }
    std::vector<std::unique_ptr<e2e::Started>> local;
    std::vector<std::size_t> local_index;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (!runs[i].chain.empty()) continue;
      e2e::RunOptions o;
      o.args = runs[i].args;
      local.push_back(std::make_unique<e2e::Started>(bbs, o, e2e::StartOptions{.gate = &gate}));
      local_index.push_back(i);
    }
    e2e::RunOptions editor_options;
    editor_options.binary = VTXCFG_BIN;
    editor_options.input = kEditorKeys;
    e2e::Started editor(bbs, editor_options, e2e::StartOptions{.gate = &gate});
    editor.CloseInput();
    for (auto& s : local) s->CloseInput();
    std::vector<door::DoorResult> door_results(runs.size());
    std::vector<std::thread> callers;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (!doors[i]) continue;
      callers.emplace_back([&, i] {
        door_results[i] = doors[i]->Play();
        ended[i] = Clock::now();
      });
    }
    gate.Open();

    // Every program ends by itself, with reason 0.
    for (std::size_t k = 0; k < local.size(); ++k) {
      const int status = local[k]->Wait(kGiveUp);
      ended[local_index[k]] = Clock::now();
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << runs[local_index[k]].name << ": " << status;
      EXPECT_EQ(local[k]->Err(), "") << runs[local_index[k]].name;
    }
    const int editor_status = editor.Wait(kGiveUp);
    ended[runs.size()] = Clock::now();
    EXPECT_TRUE(WIFEXITED(editor_status) && WEXITSTATUS(editor_status) == 0) << "the editor: " << editor_status;
    EXPECT_EQ(editor.Err(), "");
    for (std::thread& t : callers) t.join();

    const int uploaded = node.Stop();
    ASSERT_GT(uploaded, 0);

    // The reports, each whole and of its form, and the same as the run alone but for the uploads.
    std::vector<Report> reports;
    std::vector<int> listed_uploads;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      reports.push_back(ReadReport(e2e::ReadFile(bbs / runs[i].report), runs[i].name));
      listed_uploads.push_back(CompareWithRunAlone(reports[i], alone[i], runs[i], uploaded));
    }

    // The callers saw the whole run, its totals those of its report.
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (runs[i].chain.empty()) continue;
      EXPECT_EQ(door_results[i].status, 0) << runs[i].name;
      ExpectSameText(door_results[i].received, CallerSees(runs[i], reports[i].files, reports[i].kbytes),
                     "what the caller of the " + runs[i].name + " run saw");
    }

    // Each FILES.BBS: its header, then the lines of its directory in the report of the run that made it.
    const Report& lists_report = reports[3];
    std::map<std::string, const Section*> by_name;
    for (const Section& s : lists_report.sections) by_name[s.name] = &s;
    int lists = 0;
    for (const DirInfo& d : dirs) {
      const std::string rel = HostPath(d.path) + "FILES.BBS";
      const bool expected = e2e::Exists(alone_dir / rel);
      ASSERT_EQ(e2e::Exists(bbs / rel), expected) << rel;
      if (!expected) continue;
      ++lists;
      std::string want = "Vantrix v2.10 - A master file lister and more\r\nREPORT for " + d.name + "\r\n\r\n" +
                         "File Listing for: " + kSystem + " (555-555-0100)\r\n" + e2e::kReportDate +
                         "\r\n With your SysOp: The SysOp\r\n";
      if (by_name.contains(d.name)) want += Joined(by_name[d.name]->lines);
      ExpectSameText(e2e::ReadFile(bbs / rel), want, rel);
    }
    EXPECT_GT(lists, kDirectories / 2);

    // The log: every block opened and closed, every line whole, each run's totals those of its report.
    const std::vector<std::string> log = LinesOf(e2e::ReadFile(bbs / "VANTRIX.LOG"));
    EXPECT_EQ(CountLines(log, "[Vantrix v2.10 log file opened: <time>]"), runs.size());
    EXPECT_EQ(CountLines(log, "[VTXconfig v1.10 log opened: <time>]"), 1u);
    EXPECT_EQ(CountLines(log, "[Log file closed (finished): <time>]"), runs.size() + 1);
    std::multiset<std::string> processed, expected_processed;
    for (const std::string& l : log) {
      if (l.find("log file opened") != std::string::npos || l.find("log opened") != std::string::npos ||
          l.find("Log file closed") != std::string::npos) {
        EXPECT_TRUE(l == "[Vantrix v2.10 log file opened: <time>]" || l == "[VTXconfig v1.10 log opened: <time>]" ||
                    l == "[Log file closed (finished): <time>]")
            << ::testing::PrintToString(l);
      }
      EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos) << "a line torn: " << ::testing::PrintToString(l);
      if (l.find("files processed") != std::string::npos) processed.insert(l);
    }
    for (const Report& r : reports)
      expected_processed.insert(" " + std::to_string(r.files) + " files processed -- " + std::to_string(r.kbytes) +
                                "k bytes");
    EXPECT_EQ(processed, expected_processed);
    for (const ListerRun& run : runs) {
      EXPECT_EQ(CountLines(log, "   Opening " + run.report + " in create mode."), 1u) << run.name;
      if (run.chain.empty()) continue;
      EXPECT_TRUE(InOrder(log, {"*>*>*> VANTRIX is executing from WWIV (Node " + run.node + " -- " + run.chain +
                                    ")! <*<*<*",
                                "       User executing program: " + CallerName(run.com)}))
          << run.name;
    }
    // The editor's lines in their order.
    std::vector<std::string> editor_lines = {"[VTXconfig v1.10 log opened: <time>]", Act("(/) Inclusion file maker.")};
    std::string soak_inc;
    for (std::size_t i = 0; i < dirs.size(); ++i) {
      if (i == 1) continue;
      editor_lines.push_back("\xF0\xF0\xF0 " + dirs[i].filename + " added to SOAK.INC (inclusion file)");
      soak_inc += dirs[i].filename + "\r\n";
    }
    editor_lines.push_back(Act("(D) Quiet Mode          : ON "));
    editor_lines.push_back(Act("(1) COM1: 0x3e0"));
    editor_lines.push_back(Act("(*) Quit and save INI information."));
    editor_lines.push_back("[Log file closed (finished): <time>]");
    EXPECT_TRUE(InOrder(log, editor_lines)) << "the editor's block";
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("!!! Shutting down"); }),
              0);

    // The editor's files: the settings with its two changes, and the inclusion file it made.
    bbswriter::IniValues ini;
    ini.Quiet = 1;
    ini.COM[0] = 0x3e0;
    const std::string ini_text = e2e::ReadFile(bbs / "VANTRIX.INI");
    EXPECT_EQ(ini_text, bbswriter::IniText(ini));
    EXPECT_EQ(e2e::Lines(ini_text).size(), 20u);
    EXPECT_EQ(e2e::ReadFile(bbs / "SOAK.INC"), soak_inc);

    // The BBS's files as they were; the growing pair holds what it had and exactly what the node added.
    EXPECT_TRUE(BbsFiles(bbs) == bbs_before) << "a BBS file changed";
    std::string grown_dir = grow_dir_before, grown_ext = grow_ext_before;
    const std::uint32_t count = node.count_before() + static_cast<std::uint32_t>(uploaded);
    for (int b = 0; b < 4; ++b) grown_dir[140 + static_cast<std::size_t>(b)] = static_cast<char>(count >> (8 * b));
    for (int n = 1; n <= uploaded; ++n) {
      grown_dir += nodes::UploadingNode::Record(n);
      grown_ext += nodes::UploadingNode::ExtEntry(n);
    }
    EXPECT_TRUE(e2e::ReadFile(bbs / "DATA" / (kGrowing + ".DIR")) == grown_dir) << "the growing .DIR file";
    EXPECT_TRUE(e2e::ReadFile(bbs / "DATA" / (kGrowing + ".EXT")) == grown_ext) << "the growing .EXT file";

    // Nothing else is left: every file is one that was there, or one that a run was to write.
    std::set<std::string> outputs = {"VANTRIX.LOG", "VANTRIX.INI", "SOAK.INC"};
    for (const ListerRun& run : runs) outputs.insert(run.report);
    for (const DirInfo& d : dirs) outputs.insert(HostPath(d.path) + "FILES.BBS");
    for (const auto& [rel, size] : Listing(bbs)) {
      if (outputs.contains(rel)) continue;
      const auto before = listing_before.find(rel);
      EXPECT_TRUE(before != listing_before.end()) << "left behind: " << rel;
      if (before != listing_before.end() && rel.rfind("DATA/" + kGrowing, 0) != 0) {
        EXPECT_EQ(size, before->second) << rel;
      }
    }
    for (const auto& [rel, size] : listing_before) EXPECT_TRUE(e2e::Exists(bbs / rel)) << "gone: " << rel;

    Clock::time_point local_end = start;
    for (std::size_t i = 0; i < ended.size(); ++i)
      if (i == runs.size() || runs[i].chain.empty()) local_end = std::max(local_end, ended[i]);
    std::printf("[ soak     ] the other node added %d files; the growing directory was read with %d, %d, %d and %d "
                "of them; the door runs ended after %.2f s and %.2f s, the others and the editor by %.2f s\n",
                uploaded, listed_uploads[0], listed_uploads[1], listed_uploads[2], listed_uploads[3],
                Seconds(ended[0] - start), Seconds(ended[1] - start), Seconds(local_end - start));
  }
}

// The maker opens CONFIG.DAT while a run on another node holds it for the moment it takes to read
// it (an exclusive lock, as the lister's deny-read/write open takes): as DOS does with a sharing
// violation, the maker tries again, and makes its file.
TEST(MultiNodeSoak, TheMakerWaitsForConfigDatThatAnotherNodeIsReading) {
  e2e::TempDir dir;
  e2e::MakeBbs(dir.path(), {"--dirs", "3", "--files", "2"});
  const int held = open((dir / "CONFIG.DAT").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  e2e::RunOptions o;
  o.binary = VTXCFG_BIN;
  o.input = "/";
  e2e::Started editor(dir.path(), o);
  ASSERT_TRUE(editor.WaitFor([&editor] { return editor.ScreenShows("Please name this inclusion file:"); }));
  // A new name, every directory, kept but not made the default; quit.
  editor.Type("\x1bNODES.INC\rA" "YN" "-");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the other node's read
  close(held);
  editor.CloseInput();
  const int status = editor.Wait();

  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(e2e::ReadFile(dir / "NODES.INC"), "DIR00001\r\nDIR00002\r\nDIR00003\r\n");
  const std::string log = e2e::ReadFile(dir / "VANTRIX.LOG");
  EXPECT_EQ(log.find("!!>ERROR"), std::string::npos) << log;
  EXPECT_FALSE(e2e::Exists(dir / "VANTRIX.TMP"));
}

}  // namespace
