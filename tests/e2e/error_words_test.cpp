// Errors reach the person who ran the program: a headless run that ends with a reason other than 0
// says so in one line on standard error, and a command interpreter that cannot start the editor is
// named, with the system's error, in the log and on standard error.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/mini_bbs.h"

namespace {

namespace fs = std::filesystem;

struct NoteCase {
  std::string name;
  std::string binary;
  std::vector<std::string> args;
  std::string input;
  std::function<void(const fs::path& bbs)> prepare;
  int status;
  std::string err;  // all of standard error
};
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

INSTANTIATE_TEST_SUITE_P(Cases, HeadlessEnd, ::testing::ValuesIn(NoteCases()),
                         [](const auto& info) { return info.param.name; });

// ---- The editor cannot be started through COMSPEC: exit status 2, and the reason in words.

struct ComspecCase {
  std::string name;
  std::function<std::string(const fs::path& scratch)> comspec;  // the value of COMSPEC
  bool dos_style;
  std::string error;  // the system's text
};
void PrintTo(const ComspecCase& c, std::ostream* os) { *os << c.name; }

const std::string kDosHint = " (a DOS path: COMSPEC names a program of this system, such as /bin/sh)";

std::vector<ComspecCase> ComspecCases() {
  return {
      {"Missing", [](const fs::path& s) { return (s / "no-such-shell").string(); }, false,
       "No such file or directory"},
      {"NotExecutable",
       [](const fs::path& s) {
         bbswriter::WriteFile(s / "sh", "#!/bin/sh\n");
         fs::permissions(s / "sh", fs::perms::owner_read | fs::perms::owner_write);
         return (s / "sh").string();
       },
       false, "Permission denied"},
      {"DosStyle", [](const fs::path&) { return std::string("C:\\COMMAND.COM"); }, true, "No such file or directory"},
  };
}

class EditorNotStarted : public ::testing::TestWithParam<ComspecCase> {
 protected:
  // A run that has to start the editor: for /C, or for a missing VANTRIX.INI.
  void Check(const std::vector<std::string>& args, bool remove_ini, const std::string& logged_before) {
    const ComspecCase& c = GetParam();
    e2e::TempDir dir, scratch;
    minibbs::Small().Write(dir.path());
    if (remove_ini) fs::remove(dir / "VANTRIX.INI");
    e2e::RunOptions o;
    o.args = args;
    const std::string comspec = c.comspec(scratch.path());
    o.env["COMSPEC"] = comspec;
    minibbs::Outcome out = minibbs::RunIn(dir.path(), o);
    const std::string hint = c.dos_style ? kDosHint : "";
    EXPECT_EQ(out.status, 2);
    EXPECT_EQ(out.log, e2e::Crlf("\n[Vantrix v2.10 log file opened: <time>]\n" + logged_before +
                                 "ERR: The command interpreter " + comspec + " (COMSPEC) could not be started: " +
                                 c.error + hint + "\n"));
    EXPECT_EQ(out.run.err, "VANTRIX: the command interpreter " + comspec + " (COMSPEC) could not start VTXCFG.EXE: " +
                               c.error + hint + "\n");
  }
};

TEST_P(EditorNotStarted, ForSwitchCTheLogAndStandardErrorSayWhy) { Check({"/C"}, false, "/C switch (Execute VTXCFG.EXE)\n"); }

TEST_P(EditorNotStarted, ForAMissingSettingsFileTheLogAndStandardErrorSayWhy) {
  Check({}, true, "ERR: Vantrix could not locate VANTRIX.INI!\n\xFA\xF9> VANTRIX.INI is missing -- auto-executing VTXCFG program.\n");
}

INSTANTIATE_TEST_SUITE_P(Interpreters, EditorNotStarted, ::testing::ValuesIn(ComspecCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
