// Long options: the parser's cases and the help texts' column.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/long_options.h"

namespace {

// Runs a two-option table through longopt::Parse and longopt::Describe. Each parse case is a row
// of words with the options and the error expected from them, and one parameterized test compares
// both. The rows also fix what is not an option: DOS switches, single dashes and plain words pass
// without an error.
enum { kHelpId, kOutId };
// An empty third field means the option takes no value; otherwise it is the value's name, shown in
// the help and in the error for a missing value.
constexpr longopt::Option kTable[] = {
    {kHelpId, "help", "", "show this help"},
    {kOutId, "out", "FILE", "write to FILE"},
};

struct ParseCase {
  std::string name;
  std::vector<std::string> args;  // after the program name
  // Id and value in command-line order, repeats kept.
  std::vector<std::pair<int, std::string>> given;
  std::string error;
};
// Found by GoogleTest through the argument's namespace, so a failure prints the case's name rather
// than its raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class LongOptionParse : public testing::TestWithParam<ParseCase> {};

TEST_P(LongOptionParse, FindsTheOptionsAndTheFirstMistake) {
  const ParseCase& c = GetParam();
  std::vector<const char*> argv = {"PROGRAM"};
  // Only pointers are stored; they stay valid because the strings belong to the test parameter.
  for (const std::string& a : c.args) argv.push_back(a.c_str());
  longopt::Parsed parsed = longopt::Parse(kTable, static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(parsed.error, c.error);
  std::vector<std::pair<int, std::string>> given;
  for (const longopt::Given& g : parsed.given) given.emplace_back(g.id, g.value);
  // Compared after an error too: a mistake leaves the list empty, even for options read before it,
  // as with --help ahead of --bogus.
  EXPECT_EQ(given, c.given);
}

// The lambda makes each case's name part of the test's name, so names must be unique and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, LongOptionParse,
    testing::Values(
        ParseCase{"NoArguments", {}, {}, ""},
        ParseCase{"DosSwitchesAndOtherWordsLeftAlone", {"/E", "/OOUT.LST", "-h", "-", "WORD"}, {}, ""},
        ParseCase{"AmongSwitches", {"/E", "--help", "/X"}, {{kHelpId, ""}}, ""},
        ParseCase{"ValueAfterEquals", {"--out=LIST.TXT"}, {{kOutId, "LIST.TXT"}}, ""},
        ParseCase{"EmptyValue", {"--out="}, {{kOutId, ""}}, ""},
        ParseCase{"ValueKeepsFurtherEquals", {"--out=a=b"}, {{kOutId, "a=b"}}, ""},
        ParseCase{"InOrder", {"--out=A", "--help", "--out=B"}, {{kOutId, "A"}, {kHelpId, ""}, {kOutId, "B"}}, ""},
        ParseCase{"LoneDashesEndTheOptions", {"--help", "--", "--bogus", "--out"}, {{kHelpId, ""}}, ""},
        ParseCase{"Unknown", {"--bogus"}, {}, "unrecognized option '--bogus'"},
        ParseCase{"UnknownWithValue", {"--bogus=1"}, {}, "unrecognized option '--bogus=1'"},
        ParseCase{"NamesAreWhole", {"--hel"}, {}, "unrecognized option '--hel'"},
        ParseCase{"CaseCounts", {"--HELP"}, {}, "unrecognized option '--HELP'"},
        ParseCase{"NoName", {"--=x"}, {}, "unrecognized option '--=x'"},
        ParseCase{"ValueNotAllowed", {"--help=yes"}, {}, "option '--help' doesn't allow an argument"},
        ParseCase{"ValueMissing", {"--out", "LIST.TXT"}, {}, "option '--out' requires an argument (--out=FILE)"},
        ParseCase{"FirstMistakeStopsAll", {"--help", "--bogus", "--out"}, {}, "unrecognized option '--bogus'"}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// The widest entry, --out=FILE, has 10 characters and two blanks after it; --help has 6 and gets
// six.
TEST(LongOptionUsage, HelpTextsStandInOneColumn) {
  EXPECT_EQ(longopt::Describe(kTable),
            "  --help      show this help\n"
            "  --out=FILE  write to FILE\n");
}

}  // namespace
