// Door runs: the lister started as a WWIV chain, with the caller on the far end of a socketpair.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/started.h"

namespace door {

namespace fs = std::filesystem;

// A chain file as WWIV writes it: 24 lines ending in CR LF, the caller's name on line 2, the ANSI
// flag on line 14 and the COM port on line 21 (counted from 1). A smaller `lines` keeps only the
// first lines.
std::string ChainFile(const std::string& name, int ansi, int com_port, int lines = 24);

// A small BBS: CONFIG.DAT naming the system "Door Test BBS", `directories` DIRS.DAT records of which
// only one, UPLOADS (the first, or record `uploads_at`), is in VANTRIX.INC, and UPLOADS holding two
// files of 2048 and 5000 bytes (2k + 4k). Settings are the defaults.
void WriteBbs(const fs::path& dir, int directories, int uploads_at = 0);

enum class Caller {
  kWatches,  // reads everything until the lister ends
  kStops,    // sends `stop` once `cue` has arrived
  kHangsUp,  // closes its end once `cue` has arrived
  kStopsReading,  // reads nothing more once `cue` has arrived (and then sends `stop`, unless empty)
};

struct DoorRun {
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // on top of the harness defaults (TZ, COMSPEC, clock, ...)
  int line_fd = 3;                         // the lister's descriptor for its end of the line
  Caller caller = Caller::kWatches;
  std::string cue;
  std::string stop = "\x03";
  std::string typeahead;          // sent by the caller before the lister starts
  std::vector<int> also_line;     // standard streams that are the caller's line as well
  bool idle_stdin = false;        // standard input a pipe that stays open and brings nothing
  bool hung_up = false;           // the caller hung up before the lister started
  std::string binary;             // defaults to the built VANTRIX
  std::chrono::seconds give_up{120};  // the guard against a lister that never ends
  e2e::StartGate* gate = nullptr;     // the lister execs only once the gate opens
};

struct DoorResult {
  int status = -1;        // exit status, or -1 when the lister did not exit normally
  std::string received;   // every byte the caller got, in order
  std::string screens;    // VANTRIX_SCREEN_LOG: the screen at every key wait and at exit
};

// Runs the built VANTRIX in `cwd` with its end of the line on `line_fd` (standard input is
// /dev/null unless the line is descriptor 0 or in `also_line`) and plays the caller. The lister's
// end of the line has the smallest send buffer, so a caller that stops reading soon holds it up.
DoorResult RunDoor(const fs::path& cwd, const DoorRun& run);

// The same in two steps, for tests that start several programs before any caller is played (each
// from a thread of its own): no fork is then made while other threads run.
class StartedDoor {
 public:
  StartedDoor(const fs::path& cwd, const DoorRun& run);  // forks and execs (behind run.gate)
  ~StartedDoor();  // a lister not reaped by Play is killed
  StartedDoor(const StartedDoor&) = delete;
  StartedDoor& operator=(const StartedDoor&) = delete;
  // Plays the caller until the lister ends (or run.give_up passes), once.
  DoorResult Play();

 private:
  DoorRun run_;
  e2e::TempDir io_;
  pid_t pid_ = -1;
  int caller_ = -1;      // the caller's end of the line
  int idle_write_ = -1;  // the writing end of an idle standard input
};

// The built VANTRIX started in `cwd` with `line` as its standard input (such as a socket the test
// accepted), standard output and error into files in `io`, the harness environment with `env` on top.
pid_t StartOnLine(const fs::path& cwd, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& env, int line, const fs::path& io);
// Its exit status; -1 when it did not exit normally, or did not end within `give_up` and was killed.
int WaitFor(pid_t pid, std::chrono::seconds give_up);

}  // namespace door
