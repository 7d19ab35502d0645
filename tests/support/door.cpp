// Door runs: a chain file, a small BBS, and the lister run with a socketpair as the caller's line.
#include "tests/support/door.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/support/e2e.h"
#include "tools/bbs_writer.h"

// Writes small boards and chain files, starts the lister on them in a child process and plays the
// caller at the other end of its line. The StartedDoor constructor makes the socketpair and forks;
// Play reads what arrives, acts once when the cue is seen, waits for the child and gathers its
// output; the destructor ends a child that Play has not waited for. caller_, idle_write_ and pid_
// say what the object still owns, with -1 for nothing. StartOnLine is the bare form: the test
// supplies the line and waits for the process itself through WaitFor.
extern char** environ;

namespace door {
namespace {

std::string Line(const std::string& text) { return text + "\r\n"; }

// The child's environment: ours with the harness values and the run's own on top.
std::vector<std::string> Environment(const std::map<std::string, std::string>& env) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    // Inherited entries that the run sets itself are left out; with a name present twice, which
    // value the program sees would be uncertain.
    if (!env.contains(entry.substr(0, entry.find('=')))) out.push_back(entry);
  }
  for (const auto& [k, v] : env) out.push_back(k + "=" + v);
  return out;
}

// The pointers lead into the given strings, which must outlive the result and stay unchanged until
// execve. The closing null is how execve finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// A copy of `fd` at 100 or above, so that moving descriptors into place cannot overwrite it.
int High(int fd) { return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 100); }

// The harness values (TZ, COMSPEC, clock, no delays, the screen log in `io`) with `env` on top.
std::map<std::string, std::string> HarnessEnvironment(const fs::path& io, const std::map<std::string, std::string>& env) {
  std::map<std::string, std::string> all = {
      {"TZ", "UTC"},
      {"COMSPEC", "/bin/sh"},
      {"VANTRIX_NODELAY", "1"},
      {"VANTRIX_CLOCK", std::to_string(e2e::kClock)},
      {"VANTRIX_SCREEN_LOG", (io / "screens").string()},
  };
  // Comes last, so a run can replace a harness value, such as the clock, by naming it.
  for (const auto& [k, v] : env) all[k] = v;
  return all;
}

// Asks for the child every 5 ms instead of blocking, so the deadline can be kept. Returns the exit
// code, or -1 when the child was killed by a signal, overran the deadline or could not be waited
// for.
int WaitForExit(pid_t pid, std::chrono::steady_clock::time_point give_up) {
  int wstatus = 0;
  for (;;) {
    pid_t r = waitpid(pid, &wstatus, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() > give_up) {
      ADD_FAILURE() << "the lister did not end; killed";
      kill(pid, SIGKILL);
      // Blocks only briefly after SIGKILL, and collects the child so that no zombie is left.
      waitpid(pid, &wstatus, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

}  // namespace

// Gives the first `lines` lines of a chain file, at most 24. With 20 the text ends after the baud
// rate, so there is no COM port line; with 0 it is empty.
std::string ChainFile(const std::string& name, int ansi, int com_port, int lines) {
  const std::string all[24] = {
      "1",                        // 1 user number
      name,                       // 2 name (alias)
      "John Q. Doe",              // 3 real name
      "",                         // 4 call sign
      "34",                       // 5 age
      "M",                        // 6 sex
      "0",                        // 7 gold
      "11/14/23",                 // 8 last on
      "80",                       // 9 screen columns
      "25",                       // 10 screen lines
      "255",                      // 11 security level
      "1",                        // 12 sysop
      "0",                        // 13 co-sysop
      std::to_string(ansi),       // 14 ANSI
      "1",                        // 15 remote
      "3600",                     // 16 seconds left
      "GFILES\\",                 // 17 gfiles folder
      "DATA\\",                   // 18 data folder
      "231114.LOG",               // 19 sysop log
      "2400",                     // 20 baud rate
      std::to_string(com_port),   // 21 COM port
      "Door Test BBS",            // 22 system name
      "The SysOp",                // 23 sysop name
      "79800",                    // 24 logon time, seconds after midnight
  };
  std::string out;
  for (int i = 0; i < lines && i < 24; ++i) out += Line(all[i]);
  return out;
}

// Makes a board whose directory table has `directories` entries. The one at index uploads_at is
// UPLOADS, the only name that gets a data file with records; an index outside the table leaves
// that file without an entry.
void WriteBbs(const fs::path& dir, int directories, int uploads_at) {
  bbswriter::ConfigRec cfg;
  cfg.systemname = "Door Test BBS";
  cfg.sysopname = "The SysOp";
  cfg.datadir = "DATA\\";
  cfg.dloadsdir = "FILES\\";
  bbswriter::WriteFile(dir / "CONFIG.DAT", bbswriter::EncodeConfig(cfg));

  std::string dirs_dat;
  for (int n = 0; n < directories; ++n) {
    bbswriter::DirectoryRec d;
    char base[16];
    // Names run AREA0000, AREA0001 and so on. Up to 9999 they keep to the eight characters of a
    // DOS file name.
    std::snprintf(base, sizeof base, "AREA%04d", n);
    d.filename = n == uploads_at ? "UPLOADS" : base;
    d.name = n == uploads_at ? "New Uploads" : std::string("Area ") + std::to_string(n);
    d.path = "FILES\\" + d.filename + "\\";
    dirs_dat += bbswriter::EncodeDirectory(d);
  }
  bbswriter::WriteFile(dir / "DATA" / "DIRS.DAT", dirs_dat);

  bbswriter::UploadsRec a, b;
  a.filename = bbswriter::AlignedName("doom.zip");
  a.description = "The best game of the year";
  b.filename = bbswriter::AlignedName("modem.zip");
  b.description = "A modem program";
  for (bbswriter::UploadsRec* r : {&a, &b}) {
    r->date = "11/13/23";
    r->upby = "THE SYSOP";
    // One day (86400 seconds) before the fixed clock that the lister is started with, so the age
    // of the files does not depend on the real date.
    r->daten = static_cast<uint32_t>(e2e::kClock - 86400);
  }
  a.numbytes = 2048;
  // Deliberately not a whole number of kilobytes: the totals that tests expect count it as 4k,
  // rounded down.
  b.numbytes = 5000;
  bbswriter::WriteFile(dir / "DATA" / "UPLOADS.DIR", bbswriter::DirFile({a, b}));

  bbswriter::WriteFile(dir / "VANTRIX.INI", bbswriter::IniText());
  bbswriter::WriteFile(dir / "VANTRIX.INC", bbswriter::IncText({"UPLOADS"}));
}

// All strings and pointer lists are built before the fork, because the child of a process that may
// have threads should not allocate memory. If a step fails, the test is marked failed and the
// constructor returns early; Play then returns an empty result.
StartedDoor::StartedDoor(const fs::path& cwd, const DoorRun& run) : run_(run) {
  std::vector<std::string> env_strings = Environment(HarnessEnvironment(io_.path(), run.env));
  std::vector<char*> envp = Pointers(env_strings);
  std::vector<std::string> arg_strings = {run.binary.empty() ? std::string(VANTRIX_BIN) : run.binary};
  arg_strings.insert(arg_strings.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv = Pointers(arg_strings);
  const std::string dir = cwd.string();
  const std::string out_path = (io_.path() / "out").string();
  const std::string err_path = (io_.path() / "err").string();

  int sv[2];
  // Close-on-exec keeps both original ends out of the lister. If it inherited the caller's end, it
  // would hold its own line open and not notice a hang-up.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    ADD_FAILURE() << "socketpair failed";
    return;
  }
  const int smallest = 1;  // the kernel makes it its minimum
  // With little room on the lister's side, its writes soon wait for the caller to read. A long run
  // is thus still under way when the cue is found.
  setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest);
  if (!run.typeahead.empty()) {
    // Sent before the fork, so the bytes are already waiting when the lister opens the line.
    // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the test
    // program.
    EXPECT_EQ(send(sv[0], run.typeahead.data(), run.typeahead.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(run.typeahead.size()));
  }
  if (run.hung_up) close(sv[0]);  // gone before the lister takes the line up
  int idle[2] = {-1, -1};
  // The write end stays open in this process and nothing is written to it, so the lister's
  // standard input gives neither data nor end of file.
  if (run.idle_stdin && pipe2(idle, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe failed";
  pid_ = fork();
  if (pid_ < 0) {
    ADD_FAILURE() << "fork failed";
    if (!run.hung_up) close(sv[0]);
    close(sv[1]);
    return;
  }
  if (pid_ == 0) {
    // The child: nothing but system calls until exec.
    int line = High(sv[1]);
    int in = High(run.idle_stdin ? idle[0] : open("/dev/null", O_RDONLY | O_CLOEXEC));
    int out = High(open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    int err = High(open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    // A failed open gives -1, which High passes on, so one test here covers opens and copies
    // alike. Status 126 marks a failed setup and 127 a failed exec. _exit skips the exit handlers
    // and buffered output copied from the test program.
    if (line < 0 || in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
    // Passed after the files are open and the folder is set, leaving only the descriptor moves and
    // the exec to do.
    if (run.gate) run.gate->Pass();
    // The line goes in after the standard streams, so with line_fd 0 it replaces the /dev/null
    // just put there. The copies made by dup2 lack close-on-exec and so survive the exec; the high
    // ones do not.
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || dup2(line, run.line_fd) < 0) _exit(126);
    for (int stream : run.also_line)
      if (dup2(line, stream) < 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // This process must not keep the lister's end: while a copy is open here, read on the caller's
  // end would not report that the lister has ended.
  close(sv[1]);
  if (idle[0] >= 0) close(idle[0]);
  caller_ = run.hung_up ? -1 : sv[0];
  idle_write_ = idle[1];
}

// After Play all three members are -1 and nothing happens here. Otherwise the child is killed and
// waited for, so a test that stops early leaves no process behind.
StartedDoor::~StartedDoor() {
  if (caller_ >= 0) close(caller_);
  if (idle_write_ >= 0) close(idle_write_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

// Plays the caller until the line closes, then waits for the lister. Meant for one call: a second
// finds pid_ at -1 and returns an empty result.
DoorResult StartedDoor::Play() {
  DoorResult result;
  if (pid_ <= 0) return result;
  const DoorRun& run = run_;
  const pid_t pid = pid_;
  // One deadline for both the reading and the wait for the exit, not one for each.
  const auto give_up = std::chrono::steady_clock::now() + run.give_up;
  int fd = caller_;
  // The descriptor now belongs to this function; clearing the member keeps the destructor from
  // closing it a second time.
  caller_ = -1;
  bool acted = false;
  while (fd >= 0) {
    if (std::chrono::steady_clock::now() > give_up) {
      ADD_FAILURE() << "the lister kept its line open; killed";
      kill(pid, SIGKILL);
      break;
    }
    struct pollfd p {fd, POLLIN, 0};
    // Wakes at least once a second, so the deadline above is checked even when the lister sends
    // nothing.
    int r = poll(&p, 1, 1000);
    if (r < 0 && errno != EINTR) break;
    if (r <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the lister's end is closed: it has ended
    result.received.append(buf, static_cast<size_t>(n));
    // The cue is sought in all the text so far, so it is found even when two reads split it. Once
    // the caller has acted, the loop only collects.
    if (acted || run.caller == Caller::kWatches || result.received.find(run.cue) == std::string::npos) continue;
    acted = true;
    if (run.caller == Caller::kStops) {
      EXPECT_EQ(send(fd, run.stop.data(), run.stop.size(), MSG_NOSIGNAL), static_cast<ssize_t>(run.stop.size()));
    } else if (run.caller == Caller::kStopsReading) {
      if (!run.stop.empty()) {
        EXPECT_EQ(send(fd, run.stop.data(), run.stop.size(), MSG_NOSIGNAL), static_cast<ssize_t>(run.stop.size()));
      }
      break;  // the line stays open, unread, until the lister has ended
    } else {
      close(fd);
      // Ends the loop, and also skips the reading of leftovers below, as the line is gone.
      fd = -1;
    }
  }
  // With hung_up the loop is not entered at all, so such a run must use kWatches to pass here.
  EXPECT_TRUE(run.caller == Caller::kWatches || acted) << "the cue never arrived: " << run.cue;

  result.status = WaitForExit(pid, give_up);
  pid_ = -1;
  if (fd >= 0) {
    // What was left unread, now that the lister has ended.
    for (;;) {
      char buf[4096];
      // Does not block: an empty buffer ends the loop even if some other process still holds the
      // far end open.
      ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      result.received.append(buf, static_cast<size_t>(n));
    }
    close(fd);
  }
  // Closed only now, so that the lister met no end of file on its standard input while it ran.
  if (idle_write_ >= 0) close(idle_write_);
  idle_write_ = -1;
  result.screens = e2e::ReadFile(io_.path() / "screens");
  std::string err = e2e::ReadFile(io_.path() / "err");
  // Headless, a run says on standard error why it ended, in one line, unless it ended with reason 0;
  // standard error that is the caller's line gets nothing of it (the caller's own bytes are checked
  // by the test).
  const bool err_is_line = std::find(run.also_line.begin(), run.also_line.end(), 2) != run.also_line.end();
  if (result.status == 0 || err_is_line) {
    EXPECT_EQ(err, "") << "standard error of the lister";
  } else {
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(err.rfind("VANTRIX: ended with reason " + std::to_string(result.status) + ": ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  return result;
}

DoorResult RunDoor(const fs::path& cwd, const DoorRun& run) { return StartedDoor(cwd, run).Play(); }

// Starts the lister with `line` as its standard input and its output in files under `io`, which
// must exist. The parent's copy of `line` stays open and is the caller's to close, and the
// returned process must be collected with WaitFor.
pid_t StartOnLine(const fs::path& cwd, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& env, int line, const fs::path& io) {
  std::vector<std::string> env_strings = Environment(HarnessEnvironment(io, env));
  std::vector<char*> envp = Pointers(env_strings);
  std::vector<std::string> arg_strings = {VANTRIX_BIN};
  arg_strings.insert(arg_strings.end(), args.begin(), args.end());
  std::vector<char*> argv = Pointers(arg_strings);
  const std::string dir = cwd.string();
  const std::string out_path = (io / "out").string();
  const std::string err_path = (io / "err").string();
  pid_t pid = fork();
  if (pid == 0) {
    int in = High(line);
    int out = High(open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    int err = High(open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // Reached only in the parent, since the child has either become the lister or left through
  // _exit. After a failed fork the -1 is returned, which WaitFor accepts.
  EXPECT_GT(pid, 0) << "fork failed";
  return pid;
}

// The time allowed counts from this call, not from the start of the process.
int WaitFor(pid_t pid, std::chrono::seconds give_up) {
  return pid > 0 ? WaitForExit(pid, std::chrono::steady_clock::now() + give_up) : -1;
}

}  // namespace door
