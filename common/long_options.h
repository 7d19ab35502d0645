// Long options ("--name", "--name=VALUE") beside the DOS switches, which begin with "/" and so never
// meet them. Each program keeps a table of its options and acts on what the parser found.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace longopt {

struct Option {
  int id;                 // the program's own tag for the option
  std::string_view name;  // without the leading "--"
  std::string_view value; // the value's name in the usage ("FILE"); empty: the option takes none
  std::string_view help;  // one line of the usage
};

struct Given {
  int id;
  std::string value;
};

struct Parsed {
  std::vector<Given> given;  // in command-line order
  std::string error;         // what was wrong with the first bad option (then nothing is given)
};

// Every argument that begins with "--" is one of the table's options, up to a lone "--", which ends
// them; all other arguments are left to the program. An option that takes a value is given it as
// "--name=VALUE".
Parsed Parse(std::span<const Option> table, int argc, const char* const* argv);

// The table as usage lines: "  --name=VALUE  help", the help texts in one column.
std::string Describe(std::span<const Option> table);

// "PROGRAM (Vantrix for Linux) VERSION, own_version" and a line end.
std::string VersionLine(std::string_view program, std::string_view own_version);

// The usage's closing lines: the manual pages to read and the folder of README.md and VANTRIX.DOC.
std::string WhereTheDocsAre(std::string_view man_pages);

// Writes the parser's error and a pointer to --help on standard error; returns the exit status, 2.
int Refuse(std::string_view program, const std::string& error);

}  // namespace longopt
