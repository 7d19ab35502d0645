// Extended keys (0 and a scan code) are one key wherever keys are read; where they mean nothing they
// do nothing: whole runs of the editor (its menu, the maker's walk, the yes/no questions and "press any
// key" waits) and of the lister (its keyboard poll).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/mini_bbs.h"
#include "tools/bbs_writer.h"

namespace {

namespace fs = std::filesystem;

// Extended keys as headless input gives them: 0, then the scan code.
std::string Ext(char scan) { return std::string(1, '\0') + scan; }
const std::string kUp = Ext('H'), kLeft = Ext('K'), kRight = Ext('M'), kHome = Ext('G'), kEnd = Ext('O'),
                  kPgUp = Ext('I'), kPgDn = Ext('Q'), kF1 = Ext(';'), kF8 = Ext('B'), kF9 = Ext('C'),
                  kF10 = Ext('D'), kDown = Ext('P');

// ---- The editor, headless: keys with extended keys among them do what the same keys without do.

const std::string kIni =
    "1030\r\n0\r\nVANTRIX.INC\r\nVANTRIX.LST\r\n1\r\n1016\r\n760\r\n1000\r\n744\r\n"
    "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";

// CONFIG.DAT and a directory table of three directories DIR01 to DIR03.
void WriteBbs(const fs::path& dir) {
  bbswriter::ConfigRec config;
  config.datadir = "DATA\\";
  bbswriter::WriteFile(dir / "CONFIG.DAT", bbswriter::EncodeConfig(config));
  std::string table;
  for (int i = 1; i <= 3; ++i) {
    bbswriter::DirectoryRec d;
    d.filename = "DIR0" + std::to_string(i);
    d.name = "Directory " + std::to_string(i);
    d.path = "FILES\\" + d.filename + "\\";
    table += bbswriter::EncodeDirectory(d);
  }
  bbswriter::WriteFile(dir / "DATA" / "DIRS.DAT", table);
}

struct EditorKeyCase {
  std::string name;
  std::string keys;        // with extended keys
  std::string plain_keys;  // the same without them
  bool bbs = false;        // CONFIG.DAT and DIRS.DAT for the maker
  bool inc_folder = false;  // a folder in the default inclusion file's place: the backup copy fails
};

void PrintTo(const EditorKeyCase& c, std::ostream* os) { *os << c.name; }

// Every file the run left, the log without its time stamps.
std::map<std::string, std::string> RunEditorIn(const EditorKeyCase& c, const std::string& keys) {
  e2e::TempDir dir;
  if (c.bbs) WriteBbs(dir.path());
  if (c.inc_folder) bbswriter::WriteFile(dir / "VANTRIX.INC" / "KEEP", "x");
  bbswriter::WriteFile(dir / "VANTRIX.INI", kIni);
  e2e::RunResult r = e2e::RunEditor(dir.path(), keys);
  std::map<std::string, std::string> files = {{"status", std::to_string(r.status)}};
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    if (!e.is_regular_file()) continue;
    std::string name = fs::relative(e.path(), dir.path()).string();
    files[name] = name == "VANTRIX.LOG" ? e2e::LogWithoutTimes(e2e::ReadFile(e.path())) : e2e::ReadFile(e.path());
  }
  return files;
}

class EditorExtendedKeys : public ::testing::TestWithParam<EditorKeyCase> {};

TEST_P(EditorExtendedKeys, DoWhatTheKeysWithoutThemDo) {
  const EditorKeyCase& c = GetParam();
  std::map<std::string, std::string> with = RunEditorIn(c, c.keys);
  std::map<std::string, std::string> without = RunEditorIn(c, c.plain_keys);
  EXPECT_EQ(with, without);
  EXPECT_EQ(with["status"], "0");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditorExtendedKeys,
    ::testing::Values(
        // Their scan codes are the letters of toggles and commands: Up is H, F10 is D, PgDn is Q.
        EditorKeyCase{"MenuArrowsHomeEndPagesF10", kUp + kLeft + kRight + kHome + kEnd + kPgUp + kPgDn + kF10 + "*",
                      "*"},
        EditorKeyCase{"MenuF8F9OpenNoField", kF8 + kF9 + kF1 + "D*", "D*"},
        // Scan codes 49 ("1"), 47 ("/") and 45 ("-"): no port, no maker, no quitting.
        EditorKeyCase{"MenuScanCodesOfCommands", Ext('1') + Ext('/') + Ext('-') + "E*", "E*"},
        EditorKeyCase{"DuplicatePortQuestion", "12f8\r" + kUp + "Y*", "12f8\rY*"},
        EditorKeyCase{"FieldEditor", "B" + kF1 + kPgDn + "new\r*", "Bnew\r*"},
        EditorKeyCase{"MakerWalk", "/\r" + kPgDn + "Y" + kDown + "N" + kHome + "Y" + "YN*", "/\rYNYYN*", true},
        EditorKeyCase{"KeepAndDefaultQuestions", "/\rYNY" + kUp + "Y" + kLeft + "Y*", "/\rYNYYY*", true},
        // No CONFIG.DAT: the maker fails and the editor waits for a key under its error line.
        EditorKeyCase{"ErrorLineWait", "/\r" + kUp + "x*", "/\rx*"},
        EditorKeyCase{"BackupFailureWait", "/\r" + kUp + "a" + kLeft + "b*", "/\rab*", true, true}),
    [](const ::testing::TestParamInfo<EditorKeyCase>& i) { return i.param.name; });

// ---- The lister's keyboard poll: an extended key (even with the scan code of F) does not stop the run.

TEST(ListerExtendedKeys, ThePollGoesOnPastThem) {
  e2e::TempDir with, without;
  minibbs::Small().Write(with.path());
  minibbs::Small().Write(without.path());
  minibbs::Outcome o = minibbs::RunIn(with.path(), std::vector<std::string>{}, kUp + kDown + Ext('F') + Ext('f'));
  minibbs::Outcome plain = minibbs::RunIn(without.path(), std::vector<std::string>{});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.written, plain.written);
  EXPECT_EQ(o.log, plain.log);
  EXPECT_NE(o.log.find(" 5 files processed"), std::string::npos) << o.log;
}

}  // namespace
