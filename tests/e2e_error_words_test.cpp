// Errors reach the person who ran the program: a headless run that ends with a reason other than 0
// says so in one line on standard error.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/mini_bbs.h"

namespace {

namespace fs = std::filesystem;

// Runs the lister and the settings editor headless on a small board and compares exit status,
// standard error and standard output exactly. NoteCases supplies the rows, and the parameterized
// test takes one at a time: it writes a fresh board, lets the row spoil it, then runs the row's
// program. A row with status 0 expects empty standard error.
struct NoteCase {
  std::string name;
  std::string binary;
  std::vector<std::string> args;
  std::string input;
  std::function<void(const fs::path& bbs)> prepare;
  int status;
  std::string err;  // all of standard error
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in messages instead
// of the raw bytes of the struct.
void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.name; }

std::vector<NoteCase> NoteCases() {
  return {
      {"MissingInclusionFile", VANTRIX_BIN, {}, "", [](const fs::path& b) { fs::remove(b / "VANTRIX.INC"); }, 32,
       "VANTRIX: ended with reason 32: Could not find VANTRIX.INC! (see VANTRIX.LOG)\n"},
      {"SwitchWithoutName", VANTRIX_BIN, {"/I"}, "", {}, 16,
       "VANTRIX: ended with reason 16: /I switch (no filename specified) (see VANTRIX.LOG)\n"},
      {"NoBbsConfiguration", VANTRIX_BIN, {}, "", [](const fs::path& b) { fs::remove(b / "CONFIG.DAT"); }, 5,
       "VANTRIX: ended with reason 5: Error reading CONFIG.DAT! (see VANTRIX.LOG)\n"},
      {"FinishedRun", VANTRIX_BIN, {}, "", {}, 0, ""},
      {"Help", VANTRIX_BIN, {"/?"}, "", {}, 0, ""},
      {"EditorCannotSave", VTXCFG_BIN, {}, "*",
       [](const fs::path& b) {
         // The file has to go first: create_directories cannot make a folder where a file of that
         // name stands. The inner folder keeps VANTRIX.INI from being empty, so a plain remove
         // cannot clear it away either.
         fs::remove(b / "VANTRIX.INI");
         fs::create_directories(b / "VANTRIX.INI" / "FOLDER");  // where the settings file would go
       },
       33, "VTXCFG: ended with reason 33: Could not create VANTRIX.INI (see VANTRIX.LOG)\n"},
      {"EditorSaved", VTXCFG_BIN, {}, "*", {}, 0, ""},
  };
}

class HeadlessEnd : public ::testing::TestWithParam<NoteCase> {};

TEST_P(HeadlessEnd, SaysWhyOnStandardErrorUnlessTheReasonIsZero) {
  const NoteCase& c = GetParam();
  e2e::TempDir dir;
  minibbs::Small().Write(dir.path());
  // Runs after the board is written, since it removes or replaces files of that board. Rows that
  // need no change leave the function empty, and calling an empty one would throw.
  if (c.prepare) c.prepare(dir.path());
  e2e::RunOptions o;
  o.binary = c.binary;
  o.args = c.args;
  o.input = c.input;
  e2e::RunResult r = e2e::Run(dir.path(), o);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.out, "");
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, HeadlessEnd, ::testing::ValuesIn(NoteCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
