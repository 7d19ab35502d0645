// Long options of the three programs: --help, --version and unknown options, run in an empty folder,
// which must stay empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "package_info.h"
#include "tests/support/e2e.h"

namespace {

namespace fs = std::filesystem;

// Runs the three binaries once per table row, each time in a fresh temporary folder, and checks
// the exit status, both output streams, the drawn screens and what is left on disk. ProgramCases
// builds the rows, the suite instantiation at the end hands them to LongOptionRun, and the single
// test body takes its expectations from GetParam. Rows are filled by position, so adding or moving
// a field here shifts the meaning of the existing rows. The help lists are shared constants joined
// by With, so one edit to a list changes each row that uses it.
struct ProgramCase {
  std::string name;
  std::string binary;
  std::vector<std::string> args;
  int status;
  std::vector<std::string> out_has;  // texts standard output holds; none: it is empty
  std::string out_is;                // when set, the whole of standard output
  std::string err_has;               // empty: standard error is empty
};
// GoogleTest finds this overload through the argument's namespace, so it must stay beside
// ProgramCase; failures then show the row's name.
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

// The result is compared as the whole output, so the final newline counts: for KORVATAB it is
// "KORVATAB (Vantrix for Linux) ", the package version, then ", VANTRIX.DAT creator" and a
// newline.
std::string Version(const std::string& program, const std::string& own) {
  return program + " (Vantrix for Linux) " + kPackageVersion + ", " + own + "\n";
}

// Must stay above the three help lists: globals of one source file are initialised in the order
// they are defined, and With copies this one while they are being built.
const std::vector<std::string> kDocLines = {"Manual pages: ", "README.md and the manual VANTRIX.DOC are in"};

// Takes the first list by value and appends to that copy, so the shared constants passed in keep
// their contents.
std::vector<std::string> With(std::vector<std::string> texts, const std::vector<std::string>& more) {
  texts.insert(texts.end(), more.begin(), more.end());
  return texts;
}

// Every DOS switch of the lister, as its usage line begins.
const std::vector<std::string> kListerSwitches = {
    "\n  /*", "\n  /+", "\n  /.[node]", "\n  /2", "\n  /?", "\n  /A[name]", "\n  /A![name]", "\n  /C",
    "\n  /DEBUG", "\n  /DS<n>", "\n  /DA<x>", "\n  /E", "\n  /F[name]", "\n  /G", "\n  /H", "\n  /I<name>",
    "\n  /I:<data>", "\n  /K<mask>", "\n  /L", "\n  /M", "\n  /N[days]", "\n  /O<name>", "\n  /Q",
    "\n  /R<drives>", "\n  /V", "\n  /W[file]", "\n  /X", "\n  /Z", "\n  /!"};
// A leading newline and two blanks tie a text to the start of a usage line, and a trailing blank
// stops it from matching a longer word. The order of the texts doesn't matter, since each is
// searched for from the start of the output.
const std::vector<std::string> kListerHelp =
    With(kListerSwitches, With(kDocLines, {"Usage: VANTRIX [/SWITCH]...\n", "\n  --help ", "\n  --version ",
                                           "\n  --html=FILE ", "\n  --json=FILE ",
                                           "\n  COMSPEC ", "\n  VANTRIX_DRIVE_<X> ", "\n  VANTRIX_COM<n> ",
                                           "\n  VANTRIX_NODELAY=1 ", "\n  VANTRIX_SCREEN_LOG ",
                                           "\n  VANTRIX_CLOCK ", "The first run needs /A", "VANTRIX(1)",
                                           "vantrix.ini(5)"}));
const std::vector<std::string> kEditorHelp =
    With(kDocLines, {"Usage: VTXCFG [/DEBUG]\n", "\n  /DEBUG ", "\n  --help ", "\n  --version ", "\n  COMSPEC ",
                     "VANTRIX_COM<n>", "VTXCFG(1)"});
const std::vector<std::string> kTableHelp =
    With(kDocLines, {"Usage: KORVATAB\n", "VANTRIX.DAT", "$.$", "\n  --help ", "\n  --version ", "KORVATAB(1)"});

// The rows also fix which option wins: of two valid ones the first answers (ListerFirstOfTwo), but
// an unknown one gives status 2 even when --help stands before it (ListerUnknownBesideHelp).
std::vector<ProgramCase> ProgramCases() {
  const std::string vantrix = VANTRIX_BIN, vtxcfg = VTXCFG_BIN, korvatab = KORVATAB_BIN;
  return {
      {"ListerHelp", vantrix, {"--help"}, 0, kListerHelp, "", ""},
      {"ListerHelpAmongSwitches", vantrix, {"/E", "--help", "/C"}, 0, kListerHelp, "", ""},
      {"ListerVersion", vantrix, {"--version"}, 0, {}, Version("VANTRIX", "Vantrix v2.10"), ""},
      {"ListerFirstOfTwo", vantrix, {"--version", "--help"}, 0, {}, Version("VANTRIX", "Vantrix v2.10"), ""},
      {"ListerUnknown", vantrix, {"/E", "--bogus"}, 2, {}, "",
       "VANTRIX: unrecognized option '--bogus'\nTry 'VANTRIX --help' for more information.\n"},
      {"ListerUnknownBesideHelp", vantrix, {"--help", "--bogus"}, 2, {}, "", "unrecognized option '--bogus'"},
      {"ListerListWithoutFile", vantrix, {"--help", "--html"}, 2, {}, "", "option '--html' requires an argument"},
      {"ListerListEmptyName", vantrix, {"--json="}, 2, {}, "", "option '--json' needs a file name"},
      {"ListerHelpWithValue", vantrix, {"--help=1"}, 2, {}, "", "VANTRIX: option '--help' doesn't allow"},
      {"EditorHelp", vtxcfg, {"--help"}, 0, kEditorHelp, "", ""},
      {"EditorVersion", vtxcfg, {"/DEBUG", "--version"}, 0, {}, Version("VTXCFG", "VTXconfig v1.10"), ""},
      {"EditorUnknown", vtxcfg, {"--debug"}, 2, {}, "",
       "VTXCFG: unrecognized option '--debug'\nTry 'VTXCFG --help' for more information.\n"},
      {"TableHelp", korvatab, {"--help"}, 0, kTableHelp, "", ""},
      {"TableVersion", korvatab, {"--version"}, 0, {}, Version("KORVATAB", "VANTRIX.DAT creator"), ""},
      {"TableUnknown", korvatab, {"--quiet"}, 2, {}, "",
       "KORVATAB: unrecognized option '--quiet'\nTry 'KORVATAB --help' for more information.\n"},
  };
}

class LongOptionRun : public testing::TestWithParam<ProgramCase> {};

TEST_P(LongOptionRun, AnswersWithoutTouchingTheFolder) {
  const ProgramCase& c = GetParam();
  e2e::TempDir dir;
  // Input "*": an editor that ran would save at once.
  const e2e::RunOptions options{c.args, {}, "*", c.binary};
  e2e::RunResult r = e2e::Run(dir.path(), options);
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  if (!c.out_is.empty()) {
    EXPECT_EQ(r.out, c.out_is);
  }
  // The stream is printed with the text that was not found, because one row can search for dozens
  // of them.
  for (const std::string& text : c.out_has) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
  if (c.out_is.empty() && c.out_has.empty()) {
    EXPECT_EQ(r.out, "");
  }
  if (c.err_has.empty()) {
    EXPECT_EQ(r.err, "");
  } else {
    // Only a part has to match, so a row may give the start of a message, as ListerHelpWithValue
    // does, or the full two lines.
    EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
  }
  EXPECT_EQ(r.screens, "") << "the program drew a screen";
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
  // Names are collected first so that a failure lists them; a new subfolder would show up here as
  // well.
  EXPECT_TRUE(left.empty()) << "left in the folder: " << testing::PrintToString(left);
  // A usage fits an 80-column terminal.
  std::istringstream lines(r.out);
  // Applies to the version and error rows too; 79 leaves the last column free, and the length is
  // counted in bytes.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LongOptionRun, testing::ValuesIn(ProgramCases()),
                         [](const testing::TestParamInfo<ProgramCase>& info) { return info.param.name; });

}  // namespace
