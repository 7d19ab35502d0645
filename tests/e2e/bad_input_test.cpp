// Damaged and hostile input, end to end: each run of the lister ends by itself with its reason number,
// never by a crash, a hang or a sanitizer report, and damage the run tolerates leaves its mark in the
// report or the log. One thing is damaged per case, in a generated BBS whose first directory is small
// and hand-made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tools/bbs_writer.h"

namespace {

namespace fs = std::filesystem;
namespace bw = bbswriter;

// A hang ends as status 124 instead of stalling the suite.
constexpr int kWatchdogSeconds = 20;

fs::path WriteWatchdog(const fs::path& folder) {
  fs::path script = folder / "vantrix-watchdog";
  std::ofstream(script) << "#!/bin/sh\nexec timeout -k 5 " << kWatchdogSeconds << " '" << VANTRIX_BIN
                        << "' \"$@\"\n";
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

// ---- Fixture data.

fs::path Data(const fs::path& root, const std::string& name) { return root / "DATA" / name; }

std::string Random(unsigned seed, size_t n) {
  std::mt19937 gen(seed);  // the raw engine output is the same everywhere
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

bw::UploadsRec File(std::string_view name, std::string description, uint32_t bytes) {
  bw::UploadsRec u;
  u.filename = bw::AlignedName(name);
  u.description = std::move(description);
  u.date = "11/13/23";
  u.upby = "TESTER";
  u.daten = static_cast<uint32_t>(e2e::kClock - 86400);
  u.numbytes = bytes;
  return u;
}

// DIR00001 of every case: three records, no .EXT file unless a case writes one.
std::vector<bw::UploadsRec> SmallDir() {
  return {File("ONE.ZIP", "First file", 2048), File("TWO.TXT", "Second file", 4096),
          File("PICTURE.GIF", "A picture", 10240)};
}

// Record k of a .DIR file's bytes (0 is the header) / of DIRS.DAT's bytes.
bw::Field InRecord(size_t k, bw::Field f) { return {k * bw::kUploadsRecSize + f.offset, f.width}; }
bw::Field InDirectory(size_t k, bw::Field f) { return {k * bw::kDirectoryRecSize + f.offset, f.width}; }

void Edit(const fs::path& p, const std::function<void(std::string&)>& change) {
  std::string bytes = e2e::ReadFile(p);
  change(bytes);
  bw::WriteFile(p, bytes);
}

void WriteSmallDir(const fs::path& root, const std::function<void(std::string&)>& change) {
  std::string bytes = bw::DirFile(SmallDir());
  change(bytes);
  bw::WriteFile(Data(root, "DIR00001.DIR"), bytes);
}

std::string Ext(const std::string& name, const std::string& text, std::optional<int16_t> len = std::nullopt) {
  return bw::EncodeExt({bw::AlignedName(name), text, len});
}

// ---- Expected report lines.

std::string Pad(std::string s, size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}
std::string Entry(const std::string& name, const std::string& size, const std::string& description) {
  return name + "  " + Pad(size, 5) + "  " + Pad(description, 59) + "\r\n";
}
std::string ExtLine(const std::string& text) { return std::string(21, ' ') + text + "\r\n"; }

const std::string kOne = Entry("ONE     .ZIP", "2k", "First file");
const std::string kTwo = Entry("TWO     .TXT", "4k", "Second file");
const std::string kPicture = Entry("PICTURE .GIF", "10k", "A picture");
const std::string kNextBanner = "\r\n\r\n";  // the two empty lines before the next directory's banner

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// ---- The table.

struct Case {
  std::string name = {};
  std::function<void(const fs::path&)> damage = nullptr;
  std::vector<std::string> args = {};
  int reason = 0;
  std::vector<std::string> log_has = {};  // in the log without its time stamps, in this order
  std::vector<std::string> log_lacks = {};
  std::vector<std::string> report_has = {};  // in the report, in this order
  std::vector<std::string> report_lacks = {};
  std::string report_name = "VANTRIX.LST";
  bool report = true;  // false: no report may exist (a run that ends early discards its report)
  std::function<void(const fs::path&, const std::string& log)> check = nullptr;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

struct Outcome {
  e2e::RunResult run;
  std::string log;
};

Outcome RunLister(const fs::path& root, const std::vector<std::string>& args) {
  e2e::TempDir tools;
  e2e::RunOptions o;
  o.binary = WriteWatchdog(tools.path()).string();
  o.args = args;
  o.env = {{"ASAN_OPTIONS", "abort_on_error=1"},
           {"UBSAN_OPTIONS", "halt_on_error=1:abort_on_error=1:print_stacktrace=1"}};
  for (int n = 1; n <= 4; ++n) o.env["VANTRIX_COM" + std::to_string(n)] = (tools / "no-such-port").string();
  Outcome out{e2e::Run(root, o), ""};
  out.log = e2e::LogWithoutTimes(e2e::ReadFile(root / "VANTRIX.LOG"));
  return out;
}

// Texts in order: each is looked for after the end of the one before.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts, const char* what) {
  size_t at = 0;
  for (const std::string& p : parts) {
    size_t found = text.find(p, at);
    EXPECT_NE(found, std::string::npos) << what << " lacks (in order):\n" << p << "\n--- " << what << ":\n" << text;
    if (found == std::string::npos) return;
    at = found + p.size();
  }
}

void ExpectNone(const std::string& text, const std::vector<std::string>& parts, const char* what) {
  for (const std::string& p : parts)
    EXPECT_EQ(text.find(p), std::string::npos) << what << " holds:\n" << p << "\n--- " << what << ":\n" << text;
}

// What every run must show: its own end through the shutdown, with the right reason and no sanitizer report.
void ExpectCleanEnd(const Outcome& o, int reason) {
  EXPECT_NE(o.run.status, 124) << "the run hung and was stopped after " << kWatchdogSeconds << " s";
  EXPECT_LT(o.run.status, 128) << "the run was killed by signal " << o.run.status - 128 << "\n" << o.run.err;
  EXPECT_EQ(o.run.status, reason) << o.log << o.run.err;
  EXPECT_EQ(o.run.err.find("Sanitizer"), std::string::npos) << o.run.err;
  EXPECT_EQ(o.run.err.find("runtime error"), std::string::npos) << o.run.err;
  const std::string closing = reason == 0 ? "[Log file closed (finished): <time>]\r\n"
                                          : "[Log file closed (error): <time>]\r\n";
  EXPECT_TRUE(o.log.ends_with(closing)) << o.log;
}

class BadInput : public ::testing::TestWithParam<Case> {};

TEST_P(BadInput, EndsWithItsReason) {
  const Case& c = GetParam();
  e2e::TempDir bbs;
  e2e::MakeBbs(bbs.path(), {"--dirs", "8", "--files", "12"});
  bw::WriteFile(Data(bbs.path(), "DIR00001.DIR"), bw::DirFile(SmallDir()));
  fs::remove(Data(bbs.path(), "DIR00001.EXT"));
  if (c.damage) c.damage(bbs.path());

  Outcome o = RunLister(bbs.path(), c.args);
  ExpectCleanEnd(o, c.reason);
  EXPECT_FALSE(e2e::Exists(bbs / "VANTRIX.$$$"));
  ExpectInOrder(o.log, c.log_has, "log");
  ExpectNone(o.log, c.log_lacks, "log");
  if (c.report) {
    ASSERT_TRUE(e2e::Exists(bbs / c.report_name)) << o.log;
    std::string report = e2e::ReadFile(bbs / c.report_name);
    EXPECT_TRUE(report.starts_with("Vantrix v2.10 - A master file lister and more - REPORT:\r\n")) << report;
    ExpectInOrder(report, c.report_has, "report");
    ExpectNone(report, c.report_lacks, "report");
  } else {
    EXPECT_FALSE(e2e::Exists(bbs / c.report_name));
  }
  if (c.check) c.check(bbs.path(), o.log);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// ---- CONFIG.DAT

std::vector<Case> ConfigCases() {
  const std::string locate_dirs = "ERR: Vantrix could not locate DIRS.DAT!\r\n";
  const std::string shutdown_dirs = "!!! Shutting down: Reason #29 - Could not locate DIRS.DAT!\r\n";
  return {
      {.name = "Empty",
       .damage = [](const fs::path& r) { bw::WriteFile(r / "CONFIG.DAT", ""); },
       .reason = 29,
       .log_has = {locate_dirs, shutdown_dirs},
       .report = false},
      {.name = "TenBytes",
       .damage = [](const fs::path& r) { Edit(r / "CONFIG.DAT", [](std::string& b) { b.resize(10); }); },
       .reason = 29,
       .log_has = {locate_dirs, shutdown_dirs},
       .report = false},
      {.name = "AllFF",
       .damage = [](const fs::path& r) { bw::WriteFile(r / "CONFIG.DAT", std::string(5660, '\xFF')); },
       .reason = 29,
       .log_has = {"!!! Shutting down: Reason #29 - Could not locate " + std::string(81, '\xFF') + "DIRS.DAT!\r\n"},
       .report = false},
      {.name = "UsedTextsWithoutNul",
       .damage =
           [](const fs::path& r) {
             Edit(r / "CONFIG.DAT", [](std::string& b) {
               bw::PutFullText(b, bw::config::kSystemname, std::string(51, 'A'));
               bw::PutFullText(b, bw::config::kSystemphone, std::string(13, '5'));
               bw::PutFullText(b, bw::config::kSysopname, std::string(51, 'S'));
             });
           },
       .report_has = {"File Listing for: " + std::string(51, 'A') + " (" + std::string(13, '5') + ")\r\n",
                      " With your SysOp: " + std::string(51, 'S') + "\r\n"}},
      {.name = "DatadirWithoutNul",
       .damage =
           [](const fs::path& r) {
             Edit(r / "CONFIG.DAT", [](std::string& b) { bw::PutFullText(b, bw::config::kDatadir, "DATA\\"); });
           },
       .reason = 29,
       .log_has = {"!!! Shutting down: Reason #29 - Could not locate DATA\\" + std::string(76, ' ') +
                   "DIRS.DAT!\r\n"},
       .report = false},
      {.name = "Folder",
       .damage =
           [](const fs::path& r) {
             fs::remove(r / "CONFIG.DAT");
             fs::create_directory(r / "CONFIG.DAT");
           },
       .reason = 5,
       .log_has = {"!!! Shutting down: Reason #5 - Error reading CONFIG.DAT!\r\n"},
       .report = false},
      {.name = "Missing",
       .damage = [](const fs::path& r) { fs::remove(r / "CONFIG.DAT"); },
       .reason = 5,
       .log_has = {"ERR: Vantrix could not locate CONFIG.DAT!\r\n"
                   "Could not find CONFIG.DAT -- please run from main BBS directory!\r\n",
                   "!!! Shutting down: Reason #5 - Error reading CONFIG.DAT!\r\n"},
       .report = false},
  };
}
INSTANTIATE_TEST_SUITE_P(ConfigDat, BadInput, ::testing::ValuesIn(ConfigCases()), CaseName);

// ---- DIRS.DAT

void CutDirs(const fs::path& r, size_t n) {
  Edit(Data(r, "DIRS.DAT"), [n](std::string& b) { b.resize(n); });
}

std::vector<Case> DirsCases() {
  const std::string no_files = "Total Number of Files Listed: 0\r\n       Total Number of Bytes: 0k\r\n";
  return {
      {.name = "Empty",
       .damage = [](const fs::path& r) { CutDirs(r, 0); },
       .log_has = {"   Number of directories is: 0\r\n"},
       .log_lacks = {"Processing:"},
       .report_has = {" With your SysOp: The SysOp\r\n\r\n\r\n" + no_files}},
      {.name = "OneByteShortOfARecord",
       .damage = [](const fs::path& r) { CutDirs(r, 140); },
       .log_has = {"   Number of directories is: 0\r\n"},
       .log_lacks = {"Processing:"},
       .report_has = {" With your SysOp: The SysOp\r\n\r\n\r\n" + no_files}},
      {.name = "ThreeRecordsAndSevenBytes",
       .damage = [](const fs::path& r) { CutDirs(r, 141 * 3 + 7); },
       .log_has = {"   Number of directories is: 3\r\n", "\xF9\xF9\xF9Processing: DIR00001\r\n",
                   "!!!DATA\\DIR00002.DIR does not exist, skipping to next directory.\r\n",
                   "!!!DATA\\DIR00003.DIR is *empty*, skipping to next directory.\r\n"},
       .log_lacks = {"DIR00004"},
       .report_has = {kOne, kTwo, kPicture, "\r\n\r\nTotal Number of Files Listed: 3\r\n"}},
      {.name = "EveryTextWithoutNul",
       .damage =
           [](const fs::path& r) {
             Edit(Data(r, "DIRS.DAT"), [](std::string& b) {
               bw::PutFullText(b, InDirectory(0, bw::directory::kName), std::string(41, 'N'));
               bw::PutFullText(b, InDirectory(0, bw::directory::kFilename), "DIR000012");
               bw::PutFullText(b, InDirectory(0, bw::directory::kPath), std::string(81, 'P'));
             });
             fs::rename(Data(r, "DIR00001.DIR"), Data(r, "DIR000012.DIR"));
             bw::WriteFile(r / "VANTRIX.INC", bw::IncText({"DIR000012"}));
           },
       .args = {"/V"},
       .log_has = {"\xF9\xF9\xF9Processing: DIR000012\r\n    Number of files: 3\r\n"},
       .report_has = {"Directory Name : " + std::string(41, 'N') + " : 3 files\xC6",
                      "\xC4\xC4\xC4\xAE" "Download Dir.: " + std::string(81, 'P') + "\xAF\xC4\xC4\xC4\r\n",
                      "DAR: -  DATA FILE: DIR000012>\xC4\xC4\xC4\r\n", kOne, kTwo, kPicture}},
      {.name = "FilenamePercent",
       .damage =
           [](const fs::path& r) {
             Edit(Data(r, "DIRS.DAT"), [](std::string& b) {
               bw::PutText(b, InDirectory(0, bw::directory::kName), "100% %s%n%x");
               bw::PutText(b, InDirectory(0, bw::directory::kFilename), "%");
             });
             fs::rename(Data(r, "DIR00001.DIR"), Data(r, "%.DIR"));
             bw::WriteFile(r / "VANTRIX.INC", bw::IncText({"%"}));
           },
       .args = {"/V", "/F"},
       .log_has = {"\xF9\xF9\xF9Processing: %\r\n>>> Creating FILES\\DIR00001\\%.BBS (FILES.BBS)\r\n"},
       .report_has = {"Directory Name : 100% %s%n%x : 3 files\xC6", "DATA FILE: %>", kOne},
       .check =
           [](const fs::path& r, const std::string&) {
             std::string list = e2e::ReadFile(r / "FILES" / "DIR00001" / "%.BBS");
             EXPECT_TRUE(list.starts_with("Vantrix v2.10 - A master file lister and more\r\n"
                                          "REPORT for 100% %s%n%x\r\n"))
                 << list;
           }},
      {.name = "FilenamePercentSN",
       .damage =
           [](const fs::path& r) {
             Edit(Data(r, "DIRS.DAT"), [](std::string& b) {
               bw::PutText(b, InDirectory(0, bw::directory::kFilename), "%S%N");
             });
             bw::WriteFile(r / "VANTRIX.INC", bw::IncText({"%s%n", "DIR00005"}));
           },
       .log_has = {"ERR: Vantrix could not locate DATA\\%S%N.DIR!\r\n"
                   "!!!DATA\\%S%N.DIR does not exist, skipping to next directory.\r\n",
                   "\xF9\xF9\xF9Processing: DIR00005\r\n"}},
      {.name = "PathOf80Bytes",
       .damage =
           [](const fs::path& r) {
             Edit(Data(r, "DIRS.DAT"), [](std::string& b) {
               bw::PutText(b, InDirectory(0, bw::directory::kPath), "FILES\\" + std::string(73, 'P') + "\\");
             });
           },
       .args = {"/V", "/F", "/X", "/Z", "/G"},
       .log_has = {">>> Creating FILES\\" + std::string(73, 'P') + "\\DIR00001.BBS (FILES.BBS)\r\n",
                   "ERR: Vantrix could not locate FILES\\" + std::string(73, 'P') + "\\ONE.ZIP!\r\n",
                   "ERR: Vantrix could not locate FILES\\" + std::string(73, 'P') + "\\PICTURE.GIF!\r\n"},
       .report_has = {"Download Dir.: FILES\\" + std::string(73, 'P') + "\\\xAF",
                      Entry("ONE     .ZIP", " N/A ", "First file"), Entry("TWO     .TXT", " N/A ", "Second file"),
                      Entry("PICTURE .GIF", " N/A ", "A picture") + kNextBanner}},
      {.name = "RandomRecordsWithKnownNames",
       .damage =
           [](const fs::path& r) {
             std::string b = Random(141, 8 * 141);
             for (size_t k = 0; k < 8; ++k)
               bw::PutText(b, InDirectory(k, bw::directory::kFilename), "DIR0000" + std::to_string(k + 1));
             bw::WriteFile(Data(r, "DIRS.DAT"), b);
           },
       .args = {"/V", "/X", "/Z", "/G", "/E", "/H"},
       .log_has = {"   Number of directories is: 8\r\n", "\xF9\xF9\xF9Processing: DIR00001\r\n",
                   "\xF9\xF9\xF9Processing: DIR00008\r\n"},
       .report_has = {"FILE: DIR00001>", "ONE     .ZIP  "}},
      {.name = "RandomBytes",
       .damage = [](const fs::path& r) { bw::WriteFile(Data(r, "DIRS.DAT"), Random(1000, 1000)); },
       .log_has = {"   Number of directories is: 7\r\n"},
       .log_lacks = {"Processing:"},
       .report_has = {" With your SysOp: The SysOp\r\n\r\n\r\n" + no_files}},
      {.name = "Folder",
       .damage =
           [](const fs::path& r) {
             fs::remove(Data(r, "DIRS.DAT"));
             fs::create_directory(Data(r, "DIRS.DAT"));
           },
       .reason = 30,
       .log_has = {"!!! Shutting down: Reason #30 - Unable to open DATA\\DIRS.DAT!\r\n"},
       .report = false},
  };
}
INSTANTIATE_TEST_SUITE_P(DirsDat, BadInput, ::testing::ValuesIn(DirsCases()), CaseName);

// ---- A WWIV 5 board: config.json and dirs.json

class BadWwiv5Input : public ::testing::TestWithParam<Case> {};

// The same small first directory, on a board written by mkbbs --wwiv5.
TEST_P(BadWwiv5Input, EndsWithItsReason) {
  const Case& c = GetParam();
  e2e::TempDir bbs;
  e2e::MakeBbs(bbs.path(), {"--wwiv5", "--dirs", "8", "--files", "12"});
  bw::WriteFile(bbs / "data" / "dir00001.dir", bw::DirFile(SmallDir()));
  fs::remove(bbs / "data" / "dir00001.ext");
  if (c.damage) c.damage(bbs.path());

  Outcome o = RunLister(bbs.path(), c.args);
  ExpectCleanEnd(o, c.reason);
  ExpectInOrder(o.log, c.log_has, "log");
  ExpectNone(o.log, c.log_lacks, "log");
  if (c.report) {
    ASSERT_TRUE(e2e::Exists(bbs / c.report_name)) << o.log;
    ExpectInOrder(e2e::ReadFile(bbs / c.report_name), c.report_has, "report");
  } else {
    EXPECT_FALSE(e2e::Exists(bbs / c.report_name));
  }
}

// A text of the file replaced; the test fails when the file lacks it.
void Replace(const fs::path& p, const std::string& from, const std::string& to) {
  Edit(p, [&](std::string& b) {
    const size_t at = b.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    b.replace(at, from.size(), to);
  });
}

std::vector<Case> ConfigJsonCases() {
  const std::string cannot_read = "ERR: Could not read config.json: ";
  const std::string shutdown = "!!! Shutting down: Reason #5 - Error reading config.json!\r\n";
  auto damaged = [&](const char* name, std::string bytes, const std::string& why) {
    return Case{.name = name,
                .damage = [bytes](const fs::path& r) { bw::WriteFile(r / "config.json", bytes); },
                .reason = 5,
                .log_has = {cannot_read + why, shutdown},
                .report = false};
  };
  return {
      damaged("Empty", "", "not JSON (error at byte "),
      damaged("Truncated", "{\"version\": 1, \"config\": {\"datadir\": \"da", "not JSON (error at byte "),
      damaged("NotAnObject", "[1, 2]", "not a JSON object\r\n"),
      damaged("NoConfigObject", "{\"version\": 1}", "no \"config\" object\r\n"),
      damaged("ConfigNotAnObject", "{\"config\": \"data/\"}", "\"config\" is not an object\r\n"),
      {.name = "DatadirNotAText",
       .damage = [](const fs::path& r) { Replace(r / "config.json", "\"datadir\": \"data/\"", "\"datadir\": 5"); },
       .reason = 5,
       .log_has = {cannot_read + "\"datadir\" is not a text\r\n", shutdown},
       .report = false},
      {.name = "SystemnameNotAText",
       .damage =
           [](const fs::path& r) {
             Replace(r / "config.json", "\"systemname\": \"Vantrix Demo BBS\"", "\"systemname\": null");
           },
       .reason = 5,
       .log_has = {cannot_read + "\"systemname\" is not a text\r\n", shutdown},
       .report = false},
      {.name = "Folder",
       .damage =
           [](const fs::path& r) {
             fs::remove(r / "config.json");
             fs::create_directory(r / "config.json");
           },
       .reason = 5,
       .log_has = {cannot_read + "cannot be opened\r\n", shutdown},
       .report = false},
      {.name = "Missing",
       .damage = [](const fs::path& r) { fs::remove(r / "config.json"); },
       .reason = 5,
       .log_has = {"Could not find CONFIG.DAT -- please run from main BBS directory!\r\n",
                   "!!! Shutting down: Reason #5 - Error reading CONFIG.DAT!\r\n"},
       .report = false},
      {.name = "WithoutDatadir",
       .damage = [](const fs::path& r) { Replace(r / "config.json", "\"datadir\": \"data/\",", ""); },
       .reason = 29,
       .log_has = {"!!! Shutting down: Reason #29 - Could not locate DIRS.DAT!\r\n"},
       .report = false},
      // CONFIG.DAT beside config.json is the configuration, even when config.json is damaged.
      {.name = "ConfigDatBesideIt",
       .damage =
           [](const fs::path& r) {
             bw::ConfigRec config;
             config.datadir = "DATA\\";
             config.systemname = "THE OLD NAME";
             bw::WriteFile(r / "CONFIG.DAT", bw::EncodeConfig(config));
             bw::WriteFile(r / "config.json", "{");
           },
       .log_has = {"\xF9\xF9\xF9Processing: dir00001\r\n"},
       .log_lacks = {"config.json"},
       .report_has = {"File Listing for: THE OLD NAME (", kOne, kTwo, kPicture}},
  };
}
INSTANTIATE_TEST_SUITE_P(ConfigJson, BadWwiv5Input, ::testing::ValuesIn(ConfigJsonCases()), CaseName);

std::vector<Case> DirsJsonCases() {
  const std::string cannot_read = "ERR: Could not read data/dirs.json: ";
  const std::string shutdown = "!!! Shutting down: Reason #30 - Unable to open data/dirs.json!\r\n";
  auto damaged = [&](const char* name, std::string bytes, const std::string& why) {
    return Case{.name = name,
                .damage = [bytes](const fs::path& r) { bw::WriteFile(r / "data" / "dirs.json", bytes); },
                .reason = 30,
                .log_has = {cannot_read + why, shutdown},
                .log_lacks = {"Number of directories"},
                .report = false};
  };
  std::string too_many = "{\"dirs\": [{}";
  for (uint32_t i = 1; i <= 65535; ++i) too_many += ",{}";
  const std::string no_files = "Total Number of Files Listed: 0\r\n";
  return {
      damaged("Empty", "", "not JSON (error at byte "),
      damaged("Truncated", "{\"dirs\": [{\"name\": \"Uploads\", \"filename\": \"dir0", "not JSON (error at byte "),
      damaged("NotAnObject", "\"dirs\"", "not a JSON object\r\n"),
      damaged("NoDirsArray", "{\"directories\": []}", "no \"dirs\" array\r\n"),
      damaged("DirsNotAnArray", "{\"dirs\": {}}", "\"dirs\" is not an array\r\n"),
      damaged("EntryNotAnObject", "{\"dirs\": [{\"filename\": \"dir00001\"}, 7]}", "entry 2 is not an object\r\n"),
      damaged("TooManyEntries", too_many, "more than 65535 directories\r\n"),
      {.name = "DslOutOfRange",
       .damage =
           [](const fs::path& r) { Replace(r / "data" / "dirs.json", "\"acs\": \"user.dsl >= 10\"", "\"dsl\": 256"); },
       .reason = 30,
       .log_has = {cannot_read + "entry 1: \"dsl\" is not a whole number from 0 to 255\r\n", shutdown},
       .report = false},
      {.name = "AcsNotAText",
       .damage = [](const fs::path& r) { Replace(r / "data" / "dirs.json", "\"acs\": \"user.dsl >= 10\"", "\"acs\": 10"); },
       .reason = 30,
       .log_has = {cannot_read + "entry 1: \"acs\" is not a text\r\n", shutdown},
       .report = false},
      {.name = "Folder",
       .damage =
           [](const fs::path& r) {
             fs::remove(r / "data" / "dirs.json");
             fs::create_directory(r / "data" / "dirs.json");
           },
       .reason = 30,
       .log_has = {cannot_read + "cannot be opened\r\n", shutdown},
       .report = false},
      {.name = "NoDirectories",
       .damage = [](const fs::path& r) { bw::WriteFile(r / "data" / "dirs.json", "{\"dirs\": []}"); },
       .log_has = {"   Number of directories is: 0\r\n"},
       .log_lacks = {"Processing:", "not fully understood"},
       .report_has = {no_files}},
      // Without dirs.json the DIRS.DAT beside it is the table, with no access fields.
      {.name = "MissingWithDirsDatBesideIt",
       .damage = [](const fs::path& r) { fs::remove(r / "data" / "dirs.json"); },
       .log_has = {"   Number of directories is: 8\r\n", "\xF9\xF9\xF9Processing: dir00001\r\n"},
       .log_lacks = {"not fully understood", "dirs.json"},
       .report_has = {kOne, kTwo, kPicture}},
      {.name = "BothTablesMissing",
       .damage =
           [](const fs::path& r) {
             fs::remove(r / "data" / "dirs.json");
             fs::remove(r / "data" / "dirs.dat");
           },
       .reason = 29,
       .log_has = {"ERR: Vantrix could not locate data/DIRS.DAT!\r\n",
                   "!!! Shutting down: Reason #29 - Could not locate data/DIRS.DAT!\r\n"},
       .report = false},
      {.name = "DamagedForA",
       .damage = [](const fs::path& r) { bw::WriteFile(r / "data" / "dirs.json", "{\"dirs\": 1}"); },
       .args = {"/A!"},
       .reason = 13,
       .log_has = {cannot_read + "\"dirs\" is not an array\r\n",
                   "ERROR: Could not open data/dirs.json for reading!\r\n",
                   "!!! Shutting down: Reason #13 - Error creating VANTRIX.INC -- inclusion file.\r\n"},
       .report = false},
  };
}
INSTANTIATE_TEST_SUITE_P(DirsJson, BadWwiv5Input, ::testing::ValuesIn(DirsJsonCases()), CaseName);

// ---- .DIR

std::vector<Case> DirFileCases() {
  const std::string percents = Repeat("%n%s", 14) + "%n%";  // 59 characters
  const std::string first_banner_count = " : 4294967295 files\xC6";
  auto control_bytes = [](const fs::path& r) {
    WriteSmallDir(r, [](std::string& b) {
      bw::PutText(b, InRecord(1, bw::uploads::kDescription), std::string("A\rB\nC\x1A" "D\xFF" "E\0hidden", 16));
    });
  };
  return {
      // The loop over the records must not trust the header's count.
      {.name = "CountAllOnes",
       .damage =
           [](const fs::path& r) {
             WriteSmallDir(r, [](std::string& b) {
               b.resize(3 * 144);
               bw::PutU32(b, bw::uploads::kNumbytes.offset, 0xFFFFFFFFu);
             });
           },
       .log_has = {"\xF9\xF9\xF9Processing: DIR00001\r\n    Number of files: 4294967295\r\n"},
       .report_has = {first_banner_count, kOne, kTwo + kNextBanner}},
      {.name = "CountAboveRecords",
       .damage =
           [](const fs::path& r) {
             WriteSmallDir(r, [](std::string& b) {
               b.resize(3 * 144);
               bw::PutU32(b, bw::uploads::kNumbytes.offset, 1000);
             });
           },
       .log_has = {"\xF9\xF9\xF9Processing: DIR00001\r\n    Number of files: 1000\r\n"},
       .report_has = {" : 1000 files\xC6", kOne, kTwo + kNextBanner}},
      {.name = "Folder",
       .damage =
           [](const fs::path& r) {
             fs::remove(Data(r, "DIR00001.DIR"));
             fs::create_directory(Data(r, "DIR00001.DIR"));
           },
       .log_has = {"!!!Error opening DATA\\DIR00001.DIR for reading, skipping to next directory.\r\n",
                   "\xF9\xF9\xF9Processing: DIR00005\r\n"},
       .log_lacks = {"Processing: DIR00001"},
       .report_lacks = {"ONE     .ZIP"}},
      {.name = "CutMidRecord",
       .damage = [](const fs::path& r) { WriteSmallDir(r, [](std::string& b) { b.resize(144 * 2 + 70); }); },
       .log_has = {"\xF9\xF9\xF9Processing: DIR00001\r\n    Number of files: 3\r\n"},
       .report_has = {" : 3 files\xC6", kOne + kNextBanner},
       .report_lacks = {"TWO     .TXT", "PICTURE .GIF"}},
      {.name = "DescriptionOfPercentsWithoutNul",
       .damage =
           [percents](const fs::path& r) {
             WriteSmallDir(r, [&](std::string& b) { bw::PutFullText(b, InRecord(1, bw::uploads::kDescription), percents); });
           },
       .args = {"/M"},
       .report_has = {Entry("ONE     .ZIP", "2k", percents) + "              TESTER" + std::string(24, ' ') +
                      "  [000 d/l's]  (11/13/23)\r\n\r\n"}},
      {.name = "DescriptionEndingInColourByte",
       .damage =
           [](const fs::path& r) {
             WriteSmallDir(r, [](std::string& b) {
               bw::PutText(b, InRecord(1, bw::uploads::kDescription), "Ends in a colour byte\x03");
               bw::PutFullText(b, InRecord(2, bw::uploads::kDescription), std::string(58, 'c') + "\x03");
             });
           },
       .report_has = {Entry("ONE     .ZIP", "2k", "Ends in a colour byte"),
                      Entry("TWO     .TXT", "4k", std::string(58, 'c'))}},
      {.name = "DescriptionWithControlBytes",
       .damage = control_bytes,
       .report_has = {Entry("ONE     .ZIP", "2k", "ABC\x1A" "D\xFF" "E")}},
      {.name = "DescriptionWithControlBytesStripped",
       .damage = control_bytes,
       .args = {"/H"},
       .report_has = {Entry("ONE     .ZIP", "2k", "A B C D E")}},
      {.name = "NameWithoutNul",
       .damage =
           [](const fs::path& r) {
             WriteSmallDir(r, [](std::string& b) {
               bw::PutFullText(b, InRecord(1, bw::uploads::kFilename), "NONUL   .ZIPX");
             });
           },
       .args = {"/X", "/Z"},
       .log_has = {"ERR: Vantrix could not locate FILES\\DIR00001\\NONUL.ZIPX!\r\n"},
       .report_has = {Entry("NONUL   .ZIPX", " N/A ", "First file")}},
  };
}
INSTANTIATE_TEST_SUITE_P(DirFile, BadInput, ::testing::ValuesIn(DirFileCases()), CaseName);

// ---- .EXT (with /E)

Case ExtCase(std::string name, std::function<std::string()> ext, std::vector<std::string> report_has,
             std::vector<std::string> report_lacks = {}) {
  return {.name = std::move(name),
          .damage = [ext](const fs::path& r) { bw::WriteFile(Data(r, "DIR00001.EXT"), ext()); },
          .args = {"/E"},
          .report_has = std::move(report_has),
          .report_lacks = std::move(report_lacks)};
}

std::vector<Case> ExtCases() {
  Case folder = ExtCase("Folder", nullptr, {kOne + kTwo + kPicture + kNextBanner});
  folder.damage = [](const fs::path& r) { fs::create_directory(Data(r, "DIR00001.EXT")); };
  return {
      ExtCase(
          "NegativeLength",
          [] {
            return Ext("PICTURE.GIF", bw::ExtText({"Picture text"})) + Ext("ONE.ZIP", bw::ExtText({"Never shown"}), -5) +
                   Ext("TWO.TXT", bw::ExtText({"Behind the negative length"}));
          },
          {kOne + kTwo + kPicture + ExtLine("Picture text") + kNextBanner}, {"Never shown", "Behind the negative"}),
      ExtCase(
          "LengthPastTheEnd", [] { return Ext("ONE.ZIP", "Line one\r\nLine two", 32767); },
          {kOne + ExtLine("Line one") + kTwo}, {"Line two"}),
      ExtCase(
          "LengthZero", [] { return Ext("ONE.ZIP", "", 0) + Ext("TWO.TXT", bw::ExtText({"Two text"})); },
          {kOne + kTwo + ExtLine("Two text") + kPicture}),
      ExtCase(
          "IndexRecordCutShort",
          [] { return Ext("ONE.ZIP", bw::ExtText({"One text"})) + Ext("TWO.TXT", "").substr(0, 7); },
          {kOne + ExtLine("One text") + kTwo + kPicture}),
      ExtCase(
          "TenThousandOneByteEntries",
          [] {
            std::string ext;
            for (int i = 0; i < 10000; ++i) ext += Ext("E" + std::to_string(i), "x");
            return ext + Ext("TWO.TXT", bw::ExtText({"Found after ten thousand"}));
          },
          {kOne + kTwo + ExtLine("Found after ten thousand") + kPicture}),
      ExtCase(
          "OnlyCarriageReturns", [] { return Ext("ONE.ZIP", std::string("\r\r\r\r\r\0", 6)); },
          {kOne + Repeat(ExtLine(""), 5) + kTwo}),
      ExtCase(
          "LineOf5000BytesWithoutCR", [] { return Ext("ONE.ZIP", std::string(5000, 'L') + '\0'); },
          {kOne + Repeat(ExtLine(std::string(80, 'L')), 62) + kTwo}),
      folder,
      ExtCase(
          "Garbage", [] { return Random(3000, 3000); }, {kOne + kTwo + kPicture + kNextBanner}),
  };
}
INSTANTIATE_TEST_SUITE_P(ExtFile, BadInput, ::testing::ValuesIn(ExtCases()), CaseName);

// ---- GIF files (with /G), FILES\DIR00001\PICTURE.GIF

Case GifCase(std::string name, std::string bytes, std::string after_entry, std::vector<std::string> log_has = {}) {
  return {.name = std::move(name),
          .damage = [bytes](const fs::path& r) { bw::WriteFile(r / "FILES" / "DIR00001" / "PICTURE.GIF", bytes); },
          .args = {"/G"},
          .log_has = std::move(log_has),
          .report_has = {kPicture + after_entry}};
}

std::vector<Case> GifCases() {
  const std::string not_gif = "ERR: FILES\\DIR00001\\PICTURE.GIF is not a GIF file!\r\n";
  Case folder = GifCase("FolderNamedLikeAGif", "", kNextBanner,
                        {"ERR: Could not open FILES\\DIR00001\\PICTURE.GIF to get GIF resolution\r\n"});
  folder.damage = [](const fs::path& r) { fs::create_directory(r / "FILES" / "DIR00001" / "PICTURE.GIF"); };
  return {
      GifCase("ZeroBytes", "", kNextBanner, {not_gif}),
      GifCase("FiveBytes", "GIF89", kNextBanner, {not_gif}),
      GifCase("SignatureOnly", "GIF89a", "              (65535x65535 -- 256 colors)\r\n"),
      GifCase("TwelveBytes", bw::GifHeader("GIF87a", 640, 480, 0x03).substr(0, 12),
              "              (640x480 -- 16 colors)\r\n"),
      folder,
  };
}
INSTANTIATE_TEST_SUITE_P(Gif, BadInput, ::testing::ValuesIn(GifCases()), CaseName);

// ---- VANTRIX.INI

const std::string kWrongSize = "\xFA\xF9> VANTRIX.INI is the wrong size -- auto-executing VTXCFG program.\r\n";
const std::string kEditorRan = "\r\n[VTXconfig v1.10 log opened: <time>]\r\n";

void ExpectDefaultsWritten(const fs::path& r, const std::string&) {
  EXPECT_EQ(e2e::ReadFile(r / "VANTRIX.INI"),
            "1030\r\n0\r\nVANTRIX.INC\r\nVANTRIX.LST\r\n1\r\n1016\r\n760\r\n1000\r\n744\r\n"
            "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
}

Case IniCase(std::string name, std::string ini_text) {
  return {.name = std::move(name),
          .damage = [ini_text](const fs::path& r) { bw::WriteFile(r / "VANTRIX.INI", ini_text); },
          .log_has = {kWrongSize, kEditorRan, "   Opening VANTRIX.LST in create mode.\r\n"},
          .check = ExpectDefaultsWritten};
}

std::vector<Case> IniCases() {
  const std::string defaults = bw::IniText();
  bw::IniValues long_name;
  long_name.IFile = std::string(300, 'I');
  bw::IniValues nul_name;
  nul_name.OutFile = std::string("OUT\0PUT.LST", 11);
  std::string garbage_after = defaults;
  garbage_after.replace(0, 4, "1030\xFF\xFEgarbage %s%n");
  const std::string huge =
      "1030\r\n99999999999999999999999\r\nVANTRIX.INC\r\nVANTRIX.LST\r\n1\r\n4294968312\r\n-4294966536\r\n"
      "1000\r\n744\r\n18446744073709551616\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
      "99999999999999999999999999999999999999999999999991\r\n0\r\n0\r\n0\r\n4294967303\r\n";
  Case folder{.name = "Folder",
              .damage =
                  [](const fs::path& r) {
                    fs::remove(r / "VANTRIX.INI");
                    fs::create_directory(r / "VANTRIX.INI");
                  },
              .reason = 19,
              .log_has = {"\xFA\xF9> Unable to open VANTRIX.INI -- auto-executing VTXCFG program.\r\n",
                          "VANTRIX.INI found -- but it is corrupted, recreating now!\r\n",
                          "!!! Shutting down: Reason #19 - ERROR: Unable to open VANTRIX.INI for reading!\r\n"},
              .report = false};
  return {
      IniCase("NineteenLines", defaults.substr(0, defaults.rfind("0\r\n"))),
      IniCase("TwentyOneLines", defaults + "\r\n"),
      IniCase("LineOf300Characters", bw::IniText(long_name)),
      {.name = "BinaryGarbage",
       .damage = [](const fs::path& r) { bw::WriteFile(r / "VANTRIX.INI", Random(20, 2000)); },
       .log_has = {"\xFA\xF9> VANTRIX.INI is old -- auto-executing VTXCFG program.\r\n", kEditorRan},
       .check = ExpectDefaultsWritten},
      {.name = "NulInsideAName",
       .damage = [nul_name](const fs::path& r) { bw::WriteFile(r / "VANTRIX.INI", bw::IniText(nul_name)); },
       .log_has = {"   Opening OUT in create mode.\r\n"},
       .log_lacks = {"auto-executing"},
       .report_has = {kOne},
       .report_name = "OUT"},
      {.name = "RevisionWithGarbageAfter",
       .damage = [garbage_after](const fs::path& r) { bw::WriteFile(r / "VANTRIX.INI", garbage_after); },
       .log_lacks = {"auto-executing", "VTXconfig"},
       .report_has = {kOne}},
      {.name = "HugeNumbers",
       .damage = [huge](const fs::path& r) { bw::WriteFile(r / "VANTRIX.INI", huge); },
       .args = {"/*"},
       .log_has = {"(!) COM1 base address        : 0x3f8\r\n(!) COM2 base address        : 0x2f8\r\n",
                   "(!) Screen updating is       : ON\r\n",
                   "(!) Extended descriptions are: ON\r\n",
                   "(!) Include GIF resolutions  : ON\r\n"},
       .log_lacks = {"auto-executing"},
       .report_has = {kPicture}},
      folder,
  };
}
INSTANTIATE_TEST_SUITE_P(Settings, BadInput, ::testing::ValuesIn(IniCases()), CaseName);

// ---- Inclusion file

const std::string kProcessing1 = "\xF9\xF9\xF9Processing: DIR00001\r\n";
const std::string kProcessing5 = "\xF9\xF9\xF9Processing: DIR00005\r\n";
const std::string kProcessing8 = "\xF9\xF9\xF9Processing: DIR00008\r\n";

Case IncCase(std::string name, std::string text, std::vector<std::string> has, std::vector<std::string> lacks) {
  return {.name = std::move(name),
          .damage = [text](const fs::path& r) { bw::WriteFile(r / "VANTRIX.INC", text); },
          .log_has = std::move(has),
          .log_lacks = std::move(lacks)};
}

std::vector<Case> IncCases() {
  Case folder{.name = "Folder",
              .damage =
                  [](const fs::path& r) {
                    fs::remove(r / "VANTRIX.INC");
                    fs::create_directory(r / "VANTRIX.INC");
                  },
              .reason = 31,
              .log_has = {"!!! Shutting down: Reason #31 - Cannot open inclusion file (VANTRIX.INC) for processing!\r\n"},
              .report = false};
  Case missing{.name = "Missing",
               .damage = [](const fs::path& r) { fs::remove(r / "VANTRIX.INC"); },
               .reason = 32,
               .log_has = {"ERR: Vantrix could not locate VANTRIX.INC!\r\n"
                           "\r\n 0 files processed -- 0k bytes\r\n",
                           "!!! Shutting down: Reason #32 - Could not find VANTRIX.INC!\r\n"},
               .report = false};
  return {
      // A read takes 79 characters: the 85-character line is read as 79 + 6, the 87-character one as 79 + 8.
      IncCase("LinesOf85And87Characters",
              bw::IncText({"DIR00001" + std::string(77, 'x'), std::string(79, 'x') + "dir00008"}), {kProcessing8},
              {"Processing: DIR00001"}),
      IncCase("LineOf10000Characters", bw::IncText({std::string(10000, 'z'), "DIR00005"}), {kProcessing5},
              {"Processing: DIR00001"}),
      IncCase("Nuls", std::string("DIR00001\0junk\r\n\0DIR00005\r\n", 27), {kProcessing1}, {"Processing: DIR00005"}),
      IncCase("OnlyCarriageReturns", "\r\r\r\r\r", {"   Number of directories is: 8\r\n"}, {"Processing:"}),
      IncCase("CtrlZInTheMiddle", "DIR00001\r\n\x1A" "DIR00005\r\n", {kProcessing1}, {"Processing: DIR00005"}),
      IncCase("Empty", "", {"   Number of directories is: 8\r\n"}, {"Processing:"}),
      folder,
      missing,
  };
}
INSTANTIATE_TEST_SUITE_P(Inclusion, BadInput, ::testing::ValuesIn(IncCases()), CaseName);

// ---- /W colour file COLORS.CLR

std::string ColourLog(const std::string& codes) {  // the ten "Color k is this" lines
  std::string s = "   The WWIV colors being used session are:\r\n";
  for (int k = 0; k < 10; ++k)
    s += "\xAF\xAF\xAF" "Color " + std::to_string(k) + " is this: \x03" + codes[static_cast<size_t>(k)] + "X\r\n";
  return s;
}

Case ColourCase(std::string name, std::string file, const std::string& codes, std::string header) {
  return {.name = std::move(name),
          .damage = [file](const fs::path& r) { bw::WriteFile(r / "COLORS.CLR", file); },
          .args = {"/WCOLORS.CLR"},
          .log_has = {"/W toggle (Use WWIV color codes)\r\n   Using COLORS.CLR custom color file.\r\n" + ColourLog(codes)},
          .report_has = {std::move(header)}};
}

std::vector<Case> ColourCases() {
  Case folder{.name = "Folder",
              .damage = [](const fs::path& r) { fs::create_directory(r / "COLORS.CLR"); },
              .args = {"/WCOLORS.CLR"},
              .reason = 18,
              .log_has = {"!!! Shutting down: Reason #18 - /W specified filename (COLORS.CLR) not found\r\n"},
              .report = false};
  return {
      ColourCase("Empty", "", "0123456789",
                 "\x03" "3File Listing for\x03" "2: \x03" "1Vantrix Demo BBS \x03" "5(\x03" "6555-555-0100\x03" "5)\r\n"),
      ColourCase("ThreeCharacters", "abc", "abc3456789",
                 "\x03" "3File Listing for\x03" "c: \x03" "bVantrix Demo BBS \x03" "5(\x03" "6555-555-0100\x03" "5)\r\n"),
      ColourCase("Binary", std::string("\xFF\x80\x01\x1A\x00tail", 9), "\xFF\x80\x01" "3456789",
                 "\x03" "3File Listing for\x03\x01: \x03\x80Vantrix Demo BBS \x03" "5(\x03" "6555-555-0100\x03" "5)\r\n"),
      folder,
  };
}
INSTANTIATE_TEST_SUITE_P(ColourFile, BadInput, ::testing::ValuesIn(ColourCases()), CaseName);

// ---- '%' in the value of every switch

std::vector<Case> SwitchCases() {
  return {
      {.name = "OutputFile",
       .args = {"/O%s%n"},
       .log_has = {"/O switch (Use {different} output file)\r\n   Using %S%N for output file name.\r\n",
                   "   Opening %S%N in create mode.\r\n"},
       .report_has = {kOne},
       .report_name = "%S%N"},
      {.name = "Mask",
       .args = {"/K%n"},
       .log_has = {"/K switch (Use file mask: %N      .   )\r\n"},
       .report_has = {"Total Number of Files Listed: 0\r\n"},
       .report_lacks = {"ONE     .ZIP"}},
      {.name = "InclusionFile",
       .args = {"/I%s"},
       .reason = 17,
       .log_has = {"ERR: Vantrix could not locate %S.INC!\r\n",
                   "!!! Shutting down: Reason #17 - Cound not find the /I specified file (%S.INC)!\r\n"},
       .report = false},
      {.name = "DataFile",
       .args = {"/I:%s%n"},
       .log_has = {"/I: switch (use datafile)\r\n   Using %S%N as data file to process.\r\n"},
       .log_lacks = {"Processing:"}},
      {.name = "ColourFile",
       .args = {"/W%s"},
       .reason = 18,
       .log_has = {"   Using %S custom color file.\r\n",
                   "!!! Shutting down: Reason #18 - /W specified filename (%S) not found\r\n"},
       .report = false},
      {.name = "FilesBbsName",
       .args = {"/F%n%s"},
       .log_has = {"/F toggle (Creating FILES.BBS type files.)\r\n   Using %N%S for file names.\r\n",
                   ">>> Creating FILES\\DIR00001\\%N%S (FILES.BBS)\r\n"},
       .check =
           [](const fs::path& r, const std::string&) {
             std::string list = e2e::ReadFile(r / "FILES" / "DIR00001" / "%N%S");
             EXPECT_TRUE(list.starts_with("Vantrix v2.10 - A master file lister and more\r\n")) << list;
             EXPECT_NE(list.find(kOne), std::string::npos) << list;
           }},
      {.name = "CdromDrives",
       .args = {"/R%s%n"},
       .log_has = {"/R switch (specify CD-ROM drives)\r\n"
                   "   Setting up for 4 manually specified CD-ROM drives.\r\n"
                   "***Marking drive % as CD-ROM.\r\n***Marking drive S as CD-ROM.\r\n"
                   "***Marking drive % as CD-ROM.\r\n***Marking drive N as CD-ROM.\r\n"}},
      {.name = "BuildInclusionFile",
       .args = {"/A%s%n"},
       .log_has = {"/A (Created new inclusion file called %S%N)\r\n", kProcessing1},
       .check =
           [](const fs::path& r, const std::string&) {
             EXPECT_EQ(e2e::ReadFile(r / "%S%N"),
                       "DIR00001\r\nDIR00002\r\nDIR00003\r\nDIR00004\r\nDIR00005\r\ndir00006\r\nDIR00007\r\n"
                       "DIR00008\r\n");
           }},
      {.name = "BuildInclusionFileOnly",
       .args = {"/A!%n"},
       .log_has = {"/A! (Created new inclusion file called %N)\r\n"},
       .report = false,
       .check = [](const fs::path& r, const std::string&) { EXPECT_TRUE(e2e::Exists(r / "%N")); }},
      {.name = "SecurityLevel",
       .args = {"/DS%n"},
       .log_has = {"/DS switch (DSL/DAR checking)\r\n   Including directories with DSL > 0\r\n", kProcessing1}},
      {.name = "AccessLetter",
       .args = {"/DA%s"},
       .reason = 12,
       .log_has = {"/DA switch (DSL/DAR checking)\r\n",
                   "!!! Shutting down: Reason #12 - DAR entered was not between A and P!\r\n"},
       .report = false},
      {.name = "OtherDLetter",
       .args = {"/D%n"},
       .log_has = {"/D% switch (DSL/DAR checking)\r\nERR: /D% was used.  Only /DSx and /DAx are valid\r\n"}},
      {.name = "Days",
       .args = {"/N%s%n"},
       .log_has = {"/N switch (Limit file report by date)\r\n   Using 0 for newest file cutoff date\r\n"},
       .report_has = {kOne},
       .report_lacks = {"days old and NEWER", "days and newer"}},
      {.name = "NodeNumber",
       .args = {"/.%s%n"},
       .reason = 3,
       .log_has = {"*>*>*> VANTRIX is executing from WWIV (Node 0 -- CHAIN.TXT)! <*<*<*\r\n"
                   "ERR: Vantrix could not locate CHAIN.TXT!\r\n",
                   "!!! Shutting down: Reason #3 - Cannot find CHAIN.TXT\r\n"},
       .report = false},
      {.name = "LetterItself",
       .args = {"/%s%n", "/E%s%n", "%s%n"},
       .log_has = {"/E toggle (Include extended descriptions)\r\n"},
       .report_has = {kOne}},
  };
}
INSTANTIATE_TEST_SUITE_P(PercentSwitch, BadInput, ::testing::ValuesIn(SwitchCases()), CaseName);

// ---- Chain file (with /.)

std::string ChainLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

const std::string kNoPort = ">*>*>* ERR: Modem port (COM0) is not being used. *<*<*<\r\n";

Case ChainCase(std::string name, std::string text, std::vector<std::string> has) {
  return {.name = std::move(name),
          .damage = [text](const fs::path& r) { bw::WriteFile(r / "CHAIN.TXT", text); },
          .args = {"/."},
          .log_has = std::move(has),
          .report_has = {kOne}};
}

std::vector<Case> ChainCases() {
  const std::string node = "*>*>*> VANTRIX is executing from WWIV (Node 0 -- CHAIN.TXT)! <*<*<*\r\n";
  std::vector<std::string> long_lines;
  for (int k = 0; k < 24; ++k) long_lines.push_back(std::string(500, static_cast<char>('A' + k)));
  std::vector<std::string> long_name = {"1", Repeat("ABCDEFGHIJ", 10), "REAL NAME", "", "19", "M", "100.00",
                                        "12/18/90", "80", "23", "90", "0", "0", "1", "1", "2259.58",
                                        "C:\\WWIV\\GFILES\\", "C:\\WWIV\\DATA\\", "910113.LOG", "7", "1"};
  Case garbage = ChainCase("BinaryGarbage", Random(30, 3000), {node, "       User executing program: "});
  garbage.check = [](const fs::path&, const std::string& log) {
    const std::string head = "       User executing program: ";
    size_t at = log.find(head);
    ASSERT_NE(at, std::string::npos);
    size_t end = log.find("\r\n", at);
    EXPECT_LE(end - at - head.size(), 30u) << log.substr(at, end - at);
  };
  Case missing{.name = "MissingNumbered",
               .args = {"/.7"},
               .reason = 3,
               .log_has = {"*>*>*> VANTRIX is executing from WWIV (Node 7 -- CHAIN.007)! <*<*<*\r\n",
                           "!!! Shutting down: Reason #3 - Cannot find CHAIN.007\r\n"},
               .report = false};
  Case folder{.name = "Folder",
              .damage = [](const fs::path& r) { fs::create_directory(r / "CHAIN.TXT"); },
              .args = {"/."},
              .reason = 4,
              .log_has = {"!!! Shutting down: Reason #4 - Unknown error reading CHAIN.TXT\r\n"},
              .report = false};
  return {
      ChainCase("FewerThan21Lines", ChainLines({"31", "JOHN DOE", "JD", "", "19"}),
                {node + "       User executing program: JOHN DOE\r\n" + kNoPort}),
      // Read 79 characters at a time: line 2 is the second piece of the first line.
      ChainCase("LinesOf500Characters", ChainLines(long_lines),
                {node + "       User executing program: " + std::string(30, 'A') + "\r\n" + kNoPort}),
      // The 100-character name takes two reads, so line 21 is the "7" written as the twentieth line.
      ChainCase("NameOf100Characters", ChainLines(long_name),
                {node + "       User executing program: ABCDEFGHIJABCDEFGHIJABCDEFGHIJ\r\n"
                        ">*>*>* ERR: Modem port (COM7) is not being used. *<*<*<\r\n"}),
      ChainCase("PercentName", ChainLines({"1", "%s%n%x%%"}), {node + "       User executing program: %s%n%x%%\r\n"}),
      garbage,
      missing,
      folder,
  };
}
INSTANTIATE_TEST_SUITE_P(ChainFile, BadInput, ::testing::ValuesIn(ChainCases()), CaseName);

// ---- Real WWIV data

TEST(RealWwivRun, Wwiv5DirectoryTableAndWwiv4ChainFile) {
  const fs::path dirs = fs::path(TESTDATA_DIR) / "wwiv5-board-DIRS.DAT";
  const fs::path chain = fs::path(TESTDATA_DIR) / "wwiv4-1991-CHAIN.TXT";
  ASSERT_TRUE(fs::exists(dirs) && fs::exists(chain)) << TESTDATA_DIR;
  e2e::TempDir bbs;
  e2e::MakeBbs(bbs.path(), {"--dirs", "8", "--files", "12"});
  fs::copy_file(dirs, Data(bbs.path(), "DIRS.DAT"), fs::copy_options::overwrite_existing);
  fs::copy_file(chain, bbs / "CHAIN.TXT");

  Outcome o = RunLister(bbs.path(), {"/.", "/A"});
  ExpectCleanEnd(o, 0);
  ExpectInOrder(o.log,
                {"*>*>*> VANTRIX is executing from WWIV (Node 0 -- CHAIN.TXT)! <*<*<*\r\n"
                 "       User executing program: ANTONIN ARTAUD\r\n"
                 "ERR: Cannot open COM1 line ",
                 "/no-such-port (No such file or directory)\r\n"
                 ">*>*>* ERR: Modem port (COM1) is not being used. *<*<*<\r\n",
                 "/A (Created new inclusion file called VANTRIX.INC)\r\n", "   Number of directories is: 42\r\n"},
                "log");
  const std::string inc = e2e::ReadFile(bbs / "VANTRIX.INC");
  EXPECT_EQ(inc,
            "inbound\r\nansiscrn\r\nansi\r\nLINUX\r\nSYSOP\r\nWWIVSTUF\r\nMISC\r\nbbsfiles\r\nbible\r\nc\r\n"
            "comm\r\ncompress\r\ncplusplu\r\ndiskman\r\ndjgpp\r\ndoors\r\neditor\r\nfidonews\r\nfilelist\r\n"
            "freenet\r\nfsf\r\ngames\r\ngif\r\nmaximus\r\nnewcomer\r\nnewfiles\r\nnews\r\nnodelist\r\n"
            "offline\r\nomrs\r\noriginal\r\npersonal\r\nprogramm\r\nsndfiles\r\nstory\r\ntextfile\r\nub1\r\n"
            "uploads\r\nvirus\r\nwindoze\r\nwwivsoft\r\nxenos\r\n");
  // Every name matches its (upper-cased) inclusion line, whatever its case; no .DIR file is there.
  std::vector<std::string> skipped, expected;
  for (const std::string& line : e2e::Lines(o.log))
    if (line.starts_with("!!!")) skipped.push_back(line);
  for (const std::string& name : e2e::Lines(inc))
    if (!name.empty()) expected.push_back("!!!DATA\\" + name + ".DIR does not exist, skipping to next directory.");
  ASSERT_EQ(expected.size(), 42u);
  EXPECT_EQ(skipped, expected) << o.log;
  ExpectNone(o.log, {"Processing:"}, "log");
  std::string report = e2e::ReadFile(bbs / "VANTRIX.LST");
  EXPECT_TRUE(report.ends_with(
      " With your SysOp: The SysOp\r\n\r\n\r\nTotal Number of Files Listed: 0\r\n       Total Number of Bytes: 0k\r\n"))
      << report;
}

// A WWIV 5 board with its data files: a .DIR file for each directory of the real table, named as the
// table stores it (38 of the 42 names are lower case), one file in each.
class Wwiv5Board : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path dirs = fs::path(TESTDATA_DIR) / "wwiv5-board-DIRS.DAT";
    ASSERT_TRUE(fs::exists(dirs)) << TESTDATA_DIR;
    e2e::MakeBbs(bbs_.path(), {"--dirs", "2", "--files", "2"});
    const std::string table = e2e::ReadFile(dirs);
    fs::copy_file(dirs, Data(bbs_.path(), "DIRS.DAT"), fs::copy_options::overwrite_existing);
    for (size_t k = 0; k < table.size() / bw::kDirectoryRecSize; ++k) {
      std::string field = table.substr(k * bw::kDirectoryRecSize + bw::directory::kFilename.offset,
                                       bw::directory::kFilename.width);
      std::string name = field.substr(0, field.find('\0'));
      names_.push_back(name);
      bw::WriteFile(Data(bbs_.path(), name + ".DIR"), bw::DirFile({File("F" + std::to_string(k) + ".ZIP", name, 1024)}));
    }
  }
  // The data-file names of the "Processing:" lines, in order.
  std::vector<std::string> Processed(const std::string& log) const {
    std::vector<std::string> got;
    const std::string lead = "\xF9\xF9\xF9Processing: ";
    for (const std::string& line : e2e::Lines(log))
      if (line.starts_with(lead)) got.push_back(line.substr(lead.size()));
    return got;
  }

  e2e::TempDir bbs_;
  std::vector<std::string> names_;
};

TEST_F(Wwiv5Board, ACompleteInclusionFileListsEveryDirectory) {
  ASSERT_EQ(names_.size(), 42u);
  ASSERT_EQ(std::count_if(names_.begin(), names_.end(),
                          [](const std::string& n) { return n.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos; }),
            38);
  Outcome o = RunLister(bbs_.path(), {"/A"});
  ExpectCleanEnd(o, 0);
  EXPECT_EQ(Processed(o.log), names_) << o.log;
  ExpectNone(o.log, {"!!!"}, "log");
  std::vector<std::string> report_has;
  for (size_t k = 0; k < names_.size(); ++k)
    report_has.push_back(Entry(bw::AlignedName("F" + std::to_string(k) + ".ZIP"), "1k", names_[k]));
  const std::string report = e2e::ReadFile(bbs_ / "VANTRIX.LST");
  ExpectInOrder(report, report_has, "report");
  EXPECT_NE(report.find("Total Number of Files Listed: 42\r\n"), std::string::npos) << report;
}

TEST_F(Wwiv5Board, OneDirectoryByItsLowerCaseName) {
  Outcome o = RunLister(bbs_.path(), {"/I:inbound"});
  ExpectCleanEnd(o, 0);
  EXPECT_EQ(Processed(o.log), std::vector<std::string>{"inbound"}) << o.log;
  const std::string report = e2e::ReadFile(bbs_ / "VANTRIX.LST");
  EXPECT_NE(report.find(Entry("F0      .ZIP", "1k", "inbound")), std::string::npos) << report;
  EXPECT_NE(report.find("Total Number of Files Listed: 1\r\n"), std::string::npos) << report;
}

}  // namespace
