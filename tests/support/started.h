// A built program started in a BBS folder and left running while the test acts on it: its standard
// input is a pipe the test holds (so a key wait waits), and it can be signalled, released and reaped.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

#include "tests/support/e2e.h"

namespace e2e {

// Holds programs back until the test lets them all go at once (so that two runs overlap).
class StartGate {
 public:
  StartGate();
  ~StartGate();
  StartGate(const StartGate&) = delete;
  StartGate& operator=(const StartGate&) = delete;
  void Open();  // every program started behind the gate goes on
  // In a child process before exec: drops its copy of the gate's writing end and waits until the
  // gate opens. System calls only, so it is safe after a fork in a program with threads.
  void Pass() const;

 private:
  int read_fd_ = -1;
  int write_fd_ = -1;
};

struct StartOptions {
  int ignored_signal = 0;       // ignored when the program starts, as under nohup
  StartGate* gate = nullptr;    // the program execs only once the gate opens
};

class Started {
 public:
  // The environment of e2e::Run (TZ, COMSPEC, fixed clock, no pauses, a screen log) and options.env;
  // options.input is typed at once. Core dumps are off.
  Started(const fs::path& cwd, const RunOptions& options, const StartOptions& start = {});
  ~Started();  // a program still running is killed
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  pid_t pid() const { return pid_; }
  void Type(const std::string& keys);
  void CloseInput();
  // Polls until `ready` holds; false when the program ended first or after 20 seconds.
  bool WaitFor(const std::function<bool()>& ready);
  bool ScreenShows(const std::string& text) const;
  // Waits for the end; the wait status (as waitpid gives it). A program still running after
  // `give_up` (20 seconds unless given) fails the test and is killed.
  int Wait();
  int Wait(std::chrono::seconds give_up);
  std::string Err() const;

 private:
  TempDir io_;
  pid_t pid_ = -1;
  int input_ = -1;
  bool reaped_ = false;
  int wait_status_ = 0;
};

}  // namespace e2e
