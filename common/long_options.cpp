// The long options' parser and the texts every program's --help and --version share.
#include "common/long_options.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "package_info.h"
#include "platform/install_paths.h"

namespace longopt {

namespace {

// Checks a command line against a program's option table and builds usage text from the same kind
// of table. Parse looks up each long option through Find and returns either the options in order
// or one error with none of them; Refuse turns such an error into a message and an exit status.
// The other functions only build strings and leave the printing to the caller.
const Option* Find(std::span<const Option> table, std::string_view name) {
  for (const Option& o : table)
    if (o.name == name) return &o;
  return nullptr;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

Parsed Parse(std::span<const Option> table, int argc, const char* const* argv) {
  Parsed parsed;
  auto refuse = [&parsed](std::string error) {
    parsed.given.clear();  // with a mistake on the line, no option acts
    parsed.error = std::move(error);
    return parsed;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Other arguments are stepped over without an error, and options after them are still read.
    if (!arg.starts_with("--")) continue;
    if (arg == "--") break;
    std::string_view body = arg.substr(2);
    size_t equals = body.find('=');
    // Without an equals sign, npos makes this the whole body. The split is at the first one:
    // "--x=a=b" gives the name "x" and the value "a=b".
    std::string_view name = body.substr(0, equals);
    const Option* option = Find(table, name);
    if (!option) return refuse("unrecognized option " + Quoted(arg));
    // "--name=" counts as having a value, an empty one: accepted where the option takes a value,
    // refused where it takes none.
    const bool has_value = equals != std::string_view::npos;
    const std::string spelled = "--" + std::string(name);
    if (option->value.empty() && has_value) return refuse("option " + Quoted(spelled) + " doesn't allow an argument");
    if (!option->value.empty() && !has_value)
      return refuse("option " + Quoted(spelled) + " requires an argument (" + spelled + "=" +
                    std::string(option->value) + ")");
    parsed.given.push_back({option->id, has_value ? std::string(body.substr(equals + 1)) : std::string()});
  }
  return parsed;
}

std::string Describe(std::span<const Option> table) {
  auto spelled = [](const Option& o) {
    std::string s = "--" + std::string(o.name);
    if (!o.value.empty()) s += "=" + std::string(o.value);
    return s;
  };
  // The widest spelling must be known before the first line is made. At width 12, an option of 6
  // characters is followed by 8 spaces, the widest by 2.
  size_t width = 0;
  for (const Option& o : table) width = std::max(width, spelled(o).size());
  std::string out;
  for (const Option& o : table) {
    std::string s = spelled(o);
    out += "  " + s + std::string(width - s.size() + 2, ' ') + std::string(o.help) + "\n";
  }
  return out;
}

std::string VersionLine(std::string_view program, std::string_view own_version) {
  return std::string(program) + " (" + kPackageTitle + ") " + kPackageVersion + ", " + std::string(own_version) +
         "\n";
}

std::string WhereTheDocsAre(std::string_view man_pages) {
  std::string folder = platform::InstalledDocFolder(kDocFromBin);
  if (folder.empty()) folder = "share/doc/" + std::string(kPackageName) + " under the installation prefix";
  return "Manual pages: " + std::string(man_pages) + ".\n" + "README.md and the manual VANTRIX.DOC are in\n  " +
         folder + "\n";
}

int Refuse(std::string_view program, const std::string& error) {
  std::string text = std::string(program) + ": " + error + "\nTry '" + std::string(program) +
                     " --help' for more information.\n";
  // fputs takes the text as it is, so a percent sign in the user's argument is not read as a
  // format.
  std::fputs(text.c_str(), stderr);
  return 2;
}

}  // namespace longopt
