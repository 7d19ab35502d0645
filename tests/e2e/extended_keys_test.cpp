// Extended keys (0 and a scan code) are one key wherever keys are read; where they mean nothing they
// do nothing: the editor's menu, the maker's walk, the yes/no questions and "press any key" waits, and
// the lister's keyboard poll, help pages and error screen.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "common/directory_table.h"
#include "common/run_log.h"
#include "common/shutdown.h"
#include "lister/inclusion.h"
#include "lister/log.h"
#include "lister/options.h"
#include "lister/output_guard.h"
#include "lister/screens.h"
#include "lister/shutdown.h"
#include "lister/totals.h"
#include "lister/writer.h"
#include "platform/console.h"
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

// ---- Waits in-process: the keys they read from a script.

class ScriptedKeys : public platform::KeySource {
 public:
  explicit ScriptedKeys(std::deque<int> keys) : keys_(std::move(keys)) {}
  bool KeyWaiting() override { return !keys_.empty(); }
  int ReadKey() override {
    if (keys_.empty()) return -1;
    int k = keys_.front();
    keys_.pop_front();
    return k;
  }
  size_t left() const { return keys_.size(); }

 private:
  std::deque<int> keys_;
};

// The work folder of an in-process run that ends through the shutdown (which removes VANTRIX.$$$).
class InFolder {
 public:
  InFolder() : previous_(fs::current_path()) { fs::current_path(dir_.path()); }
  ~InFolder() { fs::current_path(previous_); }

 private:
  e2e::TempDir dir_;
  fs::path previous_;
};

struct WaitCase {
  std::string name;
  void (*wait)();
  std::deque<int> keys;
  size_t left;  // keys still unread after the waits
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

void HelpPages() { DisplayScreen(kListerScreens, 2); }

void ListerErrorScreen() {
  InFolder folder;
  Options options;
  ConfigRec syscfg;
  RunLog log(kListerLog);
  OutputGuard guard(log, options, syscfg);
  ReportWriter writer(options, syscfg, log, guard);
  Totals totals;
  std::unique_ptr<DirectoryTable> table;
  TemporaryInclusion temporary;
  EndRun(Ending(Reason::kNoInclusionFileName), log, totals, writer, table, temporary);
}

void EditorErrorScreen() {
  InFolder folder;
  Editor ed;
  bye(kEditorShutdown, ed.log, Ending(Reason::kSettingsNotSaved));
}

class ExtendedKeyWaits : public ::testing::TestWithParam<WaitCase> {
 protected:
  void TearDown() override { platform::TheConsole().SetKeySource(nullptr); }
};

TEST_P(ExtendedKeyWaits, GoOnUntilAPlainKey) {
  const WaitCase& c = GetParam();
  auto source = std::make_unique<ScriptedKeys>(c.keys);
  ScriptedKeys* keys = source.get();
  platform::TheConsole().SetKeySource(std::move(source));
  c.wait();
  EXPECT_EQ(keys->left(), c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, ExtendedKeyWaits,
    ::testing::Values(
        // Three pages, three plain keys: "a", "b" and "c" turn them, "d" is left.
        WaitCase{"HelpPages", HelpPages, {0, 72, 'a', 0, 75, 0, 77, 'b', 0, 59, 'c', 'd'}, 1},
        WaitCase{"ListerErrorScreen", ListerErrorScreen, {0, 72, 0, 80, 'a', 'b'}, 1},
        WaitCase{"EditorErrorScreen", EditorErrorScreen, {0, 72, 0, 80, 'a', 'b'}, 1}),
    [](const ::testing::TestParamInfo<WaitCase>& i) { return i.param.name; });

}  // namespace
