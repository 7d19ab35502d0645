// A program on a real terminal: a detached tmux session on a private server, typed at with send-keys
// and read back as text with capture-pane. The server is killed with the session.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace tmux {

// tmux is installed (tools/install-deps.sh installs it).
bool Installed();


class Session {
 public:
  // Runs the shell command line `command` in a pane of `cols` x `rows`; the pane stays when it ends.
  Session(const std::string& command, int cols = 80, int rows = 25);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool started() const { return started_; }
  // send-keys with tmux key names ("C-c", "Enter"), or the text as it stands.
  void Keys(const std::string& keys) const;
  void Type(const std::string& text) const;
  // The pane's rows as UTF-8 text.
  std::vector<std::string> Rows() const;
  std::string Text() const;
  // Captures until `ready` holds for the pane's text; false at the deadline. `last` gets the last text.
  bool WaitFor(const std::function<bool(const std::string&)>& ready, std::chrono::seconds deadline,
               std::string* last = nullptr) const;

 private:
  int Tmux(const std::string& args) const;
  std::string TmuxCommand(const std::string& args) const;
  e2e::TempDir ctl_;
  bool started_ = false;
};

// The number of times `glyph` stands in `text`.
int Count(const std::string& text, const std::string& glyph);

}  // namespace tmux
