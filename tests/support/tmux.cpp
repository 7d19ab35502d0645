// tmux sessions for tests: a private server per session, no user configuration, UTF-8 output.
#include "tests/support/tmux.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace tmux {
namespace {

// Drives tmux through shell commands, each of them aimed at the socket in the session's own
// temporary folder. Keys and text go in with send-keys; the screen comes back through a capture
// file that Text reads and that Rows and WaitFor build on. Nothing reports a change of the screen,
// so WaitFor captures again at this interval.
constexpr auto kCaptureInterval = std::chrono::milliseconds(20);

}  // namespace

bool Installed() {
  // The static runs the command once and keeps the answer for the rest of the process.
  static const bool installed = e2e::Shell("tmux -V >/dev/null 2>&1") == 0;
  return installed;
}

Session::Session(const std::string& command, int cols, int rows) {
  // The sleep keeps the pane open for two minutes after the command ends, so its last screen can
  // still be captured.
  started_ = Tmux("new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " -s door " +
                  e2e::ShellQuote(command + "; sleep 120")) == 0;
}

Session::~Session() { Tmux("kill-server"); }

std::string Session::TmuxCommand(const std::string& args) const {
  // TMUX is unset so that tests started inside tmux can still open a session.
  return "env -u TMUX SHELL=/bin/sh tmux -u -f /dev/null -S " + e2e::ShellQuote((ctl_ / "socket").string()) + " " + args;
}

int Session::Tmux(const std::string& args) const { return e2e::Shell(TmuxCommand(args) + " >/dev/null 2>&1"); }

// The keys are not quoted, so "C-c Enter" reaches tmux as two keys.
void Session::Keys(const std::string& keys) const { EXPECT_EQ(Tmux("send-keys -t door " + keys), 0) << keys; }

void Session::Type(const std::string& text) const {
  EXPECT_EQ(Tmux("send-keys -t door -l " + e2e::ShellQuote(text)), 0) << text;
}

std::string Session::Text() const {
  const std::string out = (ctl_ / "capture").string();
  e2e::Shell(TmuxCommand("capture-pane -p -t door") + " >" + e2e::ShellQuote(out) + " 2>/dev/null");
  return e2e::ReadFile(out);
}

std::vector<std::string> Session::Rows() const {
  std::vector<std::string> rows;
  const std::string text = Text();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A final newline adds no row: "a\n\nb\n" gives "a", "" and "b".
    if (end == std::string::npos) end = text.size();
    rows.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return rows;
}

bool Session::WaitFor(const std::function<bool(const std::string&)>& ready, std::chrono::seconds deadline,
                      std::string* last) const {
  const auto give_up = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    std::string text = Text();
    bool ok = ready(text);
    // Stored before the result is tested, so a caller also has the final screen after a timeout.
    if (last) *last = text;
    if (ok) return true;
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(kCaptureInterval);
  }
}

int Count(const std::string& text, const std::string& glyph) {
  int n = 0;
  // Matches do not overlap: "aa" is found twice in "aaaa".
  for (size_t at = text.find(glyph); at != std::string::npos; at = text.find(glyph, at + glyph.size())) ++n;
  return n;
}

}  // namespace tmux
