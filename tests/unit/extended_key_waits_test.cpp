// Extended keys (0 and a scan code) are one key wherever keys are read: in-process, the waits that
// give them no meaning (the lister's help pages and error screen, the editor's error screen) go on
// until a plain key.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "common/directory_table.h"
#include "common/run_log.h"
#include "common/shutdown.h"
#include "editor/editor.h"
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

namespace {

namespace fs = std::filesystem;

// The keys the waits read, from a script.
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
