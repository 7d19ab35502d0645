// End-to-end helpers: programs run through the shell with a controlled environment.
#include "tests/support/e2e.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

namespace e2e {
// Nothing can be escaped inside single quotes, so a quote in the text closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'. An empty text still yields a word, ''.
std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Quoting the whole command makes it one word for the shell that std::system starts, so variables
// and globs are expanded by the inner shell alone.
int Shell(const std::string& command) { return std::system(("/bin/sh -c " + ShellQuote(command)).c_str()); }

TempDir::TempDir() {
  std::random_device rd;
  for (;;) {
    path_ = fs::temp_directory_path() / ("vtx-test-" + std::to_string(rd()));
    std::error_code ec;
    // create_directory gives false when the name is already taken, so a clash draws another number
    // and the folder kept is one this object made and may delete.
    if (fs::create_directory(path_, ec)) break;
  }
  // Whatever the umask: a program run as another user finds its way through.
  fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
}

TempDir::~TempDir() {
  std::error_code ec;
  // Read-only leftovers of a test must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  // The error_code form reports through ec instead of throwing, which matters in a destructor.
  fs::remove_all(path_, ec);
}

// A file that cannot be opened reads as an empty string, so callers cannot tell a missing file
// from an empty one.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling symbolic link counts as existing.
  return fs::exists(fs::symlink_status(p, ec));
}

RunResult Run(const fs::path& cwd, const RunOptions& options) {
  TempDir io;
  std::map<std::string, std::string> env = {
      {"TZ", "UTC"},
      {"COMSPEC", "/bin/sh"},
      {"VANTRIX_NODELAY", "1"},
      {"VANTRIX_CLOCK", std::to_string(kClock)},
      {"VANTRIX_SCREEN_LOG", (io.path() / "screens").string()},
  };
  // The caller's values go in after the defaults and so replace them. A test that redirects
  // VANTRIX_SCREEN_LOG gets an empty RunResult::screens, because that is read from the default
  // place.
  for (const auto& [k, v] : options.env) env[k] = v;
  // env runs without -i, so the program also inherits whatever else is in the test process's
  // environment.
  std::string cmd = "cd " + ShellQuote(cwd.string()) + " && env";
  for (const auto& [k, v] : env) cmd += " " + ShellQuote(k + "=" + v);
  cmd += " " + ShellQuote(options.binary.empty() ? VANTRIX_BIN : options.binary);
  for (const std::string& a : options.args) cmd += " " + ShellQuote(a);
  if (!options.input.empty()) {
    std::ofstream(io.path() / "in", std::ios::binary) << options.input;
    cmd += " <" + ShellQuote((io.path() / "in").string());
  } else {
    cmd += " </dev/null";
  }
  cmd += " >" + ShellQuote((io.path() / "out").string()) + " 2>" + ShellQuote((io.path() / "err").string());
  // The status goes through a file because the shell's own status is now that of echo. The check
  // on rc below therefore fails on trouble in the harness, while a program ending with 3 just
  // gives r.status 3. A failed cd lands in the same file.
  cmd += "; echo $? >" + ShellQuote((io.path() / "rc").string());
  int rc = std::system(("/bin/sh -c " + ShellQuote(cmd)).c_str());
  RunResult r;
  EXPECT_EQ(rc, 0) << cmd;
  r.status = std::atoi(ReadFile(io.path() / "rc").c_str());
  r.out = ReadFile(io.path() / "out");
  r.err = ReadFile(io.path() / "err");
  r.screens = ReadFile(io.path() / "screens");
  return r;
}

RunResult RunVantrix(const fs::path& cwd, std::vector<std::string> args, std::string input) {
  RunOptions o;
  o.args = std::move(args);
  o.input = std::move(input);
  return Run(cwd, o);
}

RunResult RunEditor(const fs::path& cwd, const std::string& keys, const std::vector<std::string>& args) {
  RunOptions o;
  o.binary = VTXCFG_BIN;
  o.input = keys;
  o.args = args;
  return Run(cwd, o);
}

std::vector<std::vector<std::string>> Screens(const std::string& log) {
  std::vector<std::vector<std::string>> screens;
  std::vector<std::string> rows;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    rows.push_back(log.substr(start, end - start));
    start = end + 1;
    // A set counts once its 25th row is in; rows left over at the end are dropped, so a log of 60
    // rows gives two screens.
    if (rows.size() == 25) {
      screens.push_back(rows);
      rows.clear();
    }
  }
  return screens;
}

unsigned OrdinaryUid() { return geteuid() == 0 ? 65534 : geteuid(); }
unsigned OrdinaryGid() { return geteuid() == 0 ? 65534 : getegid(); }

// The prefix applies to the first simple command only: in "a && b", b would still run as root. A
// compound line needs its own sh -c.
std::string AsOrdinaryUser(const std::string& command) {
  if (geteuid() != 0) return command;
  return "setpriv --reuid=65534 --regid=65534 --clear-groups " + command;
}

void GiveToOrdinaryUser(const fs::path& path) {
  std::error_code ec;
  // lchown changes a symbolic link itself and leaves its target's owner alone.
  ASSERT_EQ(lchown(path.c_str(), OrdinaryUid(), OrdinaryGid()), 0) << path;
  // The link is not followed here either, so a link to a folder stops at this point and nothing
  // behind it changes hands.
  if (!fs::is_directory(fs::symlink_status(path, ec))) return;
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    ASSERT_EQ(lchown(it->path().c_str(), OrdinaryUid(), OrdinaryGid()), 0) << it->path();
  // An iteration error also ends the loop above, so this tells a finished walk from one cut short.
  ASSERT_FALSE(ec) << path << ": " << ec.message();
}

void MakeBbs(const fs::path& out, const std::vector<std::string>& args) {
  std::string cmd = ShellQuote(MKBBS_BIN) + " " + ShellQuote(out.string());
  for (const std::string& a : args) cmd += " " + ShellQuote(a);
  cmd += " >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// "November 14, 2023 at 22:13.20" becomes "<time>"; text around the stamp, brackets included,
// stays as it was.
std::string LogWithoutTimes(const std::string& log) {
  static const std::regex stamp(
      "(January|February|March|April|May|June|July|August|September|October|November|December) "
      "[0-9]{2}, [0-9]{4} at [0-9]{2}:[0-9]{2}\\.[0-9]{2}");
  return std::regex_replace(log, stamp, "<time>");
}

// "a\r\nb" gives a and b, and "a\r\n" gives just a, with no empty line after it. A lone LF does
// not split and stays inside its line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Expects bare LF line ends: a CR already before an LF is kept and a second one added.
std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace e2e
