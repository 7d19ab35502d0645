// Fatal signals: a signal whose default action ends the program still ends it, by the same signal,
// but first the temporary files are removed, the log gets its closing line and the terminal is given
// back. The one place that installs signal handlers.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Starts the handling; a program's main calls it first. A signal that is ignored when the program
// starts stays ignored (nohup). Calls after the first do nothing.
void StartSignalHandling();

// Work that a fatal signal does before the program ends, for as long as the hook lives. Hooks run one
// after the other in the order they were made, on the thread that handles the signal, while the
// program's other threads go on. The destructor waits for a hook that is running.
class FatalSignalHook {
 public:
  explicit FatalSignalHook(std::function<void(int signal)> work);
  ~FatalSignalHook();
  FatalSignalHook(const FatalSignalHook&) = delete;
  FatalSignalHook& operator=(const FatalSignalHook&) = delete;

 private:
  int id_;
};

// A file (a host path) removed by a fatal signal, for as long as this lives.
class RemovedOnFatalSignal {
 public:
  explicit RemovedOnFatalSignal(std::string host_path);

 private:
  FatalSignalHook hook_;
};

// The terminal's way back, called after the hooks, and alone for SIGABRT, which abort() raises in
// the thread that failed: it must be async-signal-safe. Null while no terminal is taken.
void SetTerminalRestore(void (*restore)());

// The dispositions of the job-control and resize signals, which the terminal library takes over
// while it draws: saved before it starts, put back when the terminal is given back.
void SaveLibrarySignals();
void RestoreLibrarySignals();

// In a child process between fork and exec: every signal handled here back to its default action.
// Async-signal-safe.
void ResetSignalsForChild();

// The signals that end the program as SIGTERM does (SIGABRT apart), in number order.
std::vector<int> TerminatingSignals();

}  // namespace platform
