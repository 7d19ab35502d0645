// Running the built programs in a scratch BBS folder, and reading what they wrote.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

// The clock every end-to-end run sees: 2023-11-14 22:13:20 UTC (mkbbs's default base time).
constexpr long long kClock = 1700000000;
constexpr const char* kReportDate = "     Report date: November 14, 2023 at 22:13.20";

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

struct RunOptions {
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // on top of the defaults (TZ, COMSPEC, clock, no delays)
  std::string input;                        // standard input; empty means /dev/null
  std::string binary;                       // defaults to the built VANTRIX
};

struct RunResult {
  int status = -1;
  std::string out;   // standard output
  std::string err;   // standard error
  std::string screens;  // VANTRIX_SCREEN_LOG: 25 lines per key wait and one set at exit
};

// A text as one word of a POSIX shell command line.
std::string ShellQuote(const std::string& text);
// A command line run by /bin/sh; std::system's status.
int Shell(const std::string& command);

// Runs a program in `cwd`, headless, and waits for it.
RunResult Run(const fs::path& cwd, const RunOptions& options);
RunResult RunVantrix(const fs::path& cwd, std::vector<std::string> args, std::string input = "");
// The built VTXCFG with `keys` on standard input.
RunResult RunEditor(const fs::path& cwd, const std::string& keys, const std::vector<std::string>& args = {});
// A VANTRIX_SCREEN_LOG split into its screens of 25 rows (UTF-8 text, without line ends).
std::vector<std::vector<std::string>> Screens(const std::string& log);

std::string ReadFile(const fs::path& p);
bool Exists(const fs::path& p);
// The ordinary user a program is run as where root's powers would hide what a test looks at: the
// user nobody (65534) when the tests run as root, else the user running them.
unsigned OrdinaryUid();
unsigned OrdinaryGid();
// A shell command line run as that user: through setpriv when the tests run as root.
std::string AsOrdinaryUser(const std::string& command);
// Gives `path`, and everything in it, to that user.
void GiveToOrdinaryUser(const fs::path& path);

// Runs mkbbs into `out` with the given extra arguments; fails the test on error.
void MakeBbs(const fs::path& out, const std::vector<std::string>& args);
// The log with its bracketed time stamps replaced by "<time>".
std::string LogWithoutTimes(const std::string& log);
// Lines of a text split at CR LF (the last piece kept even without a line end).
std::vector<std::string> Lines(const std::string& text);
std::string Crlf(const std::string& text_with_lf);

}  // namespace e2e
