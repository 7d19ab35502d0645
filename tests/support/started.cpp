// Programs started with fork and exec, their input a pipe, their end waited for with a deadline.
#include "tests/support/started.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

// Prepares environment, arguments and paths, then forks a child that wires up its descriptors and
// execs, while the parent keeps the writing end of the input pipe. Output and errors go to files
// in a temporary folder, so they can be read while the program runs and after it. WaitFor, Wait
// and the destructor share one record of whether the child has been reaped, because a process can
// be reaped only once. A gate is a pipe nobody writes to: closing its last writing end is what
// releases the waiting children.
extern char** environ;

namespace e2e {
namespace {

constexpr auto kDeadline = std::chrono::seconds(20);
constexpr auto kPollInterval = std::chrono::milliseconds(5);

// The pointers lead into the strings' own buffers, so `strings` must stay alive and unchanged
// until execve. The closing null is the end mark execve needs.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

}  // namespace

StartGate::StartGate() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) == 0) {
    read_fd_ = fds[0];
    write_fd_ = fds[1];
  }
}

StartGate::~StartGate() {
  // Opening first lets children still held at the gate go on even when the test left early.
  Open();
  if (read_fd_ >= 0) close(read_fd_);
}

void StartGate::Open() {
  if (write_fd_ >= 0) close(write_fd_);
  write_fd_ = -1;
}

void StartGate::Pass() const {
  // The read below ends only when no writing end is left, so a child that kept its own copy would
  // hold itself back for good.
  if (write_fd_ >= 0) close(write_fd_);
  if (read_fd_ < 0) return;
  char c;
  while (read(read_fd_, &c, 1) < 0 && errno == EINTR) {
  }
}

Started::Started(const fs::path& cwd, const RunOptions& options, const StartOptions& start) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    size_t eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  env["TZ"] = "UTC";
  env["COMSPEC"] = "/bin/sh";
  env["VANTRIX_NODELAY"] = "1";
  env["VANTRIX_CLOCK"] = std::to_string(kClock);
  env["VANTRIX_SCREEN_LOG"] = (io_.path() / "screens").string();
  // These come last and so win over both the inherited values and the fixed ones above; the map
  // keeps one entry a name.
  for (const auto& [k, v] : options.env) env[k] = v;
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp = Pointers(env_strings);
  std::vector<std::string> arg_strings = {options.binary.empty() ? VANTRIX_BIN : options.binary};
  arg_strings.insert(arg_strings.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv = Pointers(arg_strings);
  const std::string dir = cwd.string();
  const std::string out_path = (io_.path() / "out").string();
  const std::string err_path = (io_.path() / "err").string();
  const StartGate* gate = start.gate;

  int in[2];
  if (pipe2(in, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    // The child: nothing but system calls until exec.
    if (gate) gate->Pass();
    struct rlimit no_core {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // An ignored signal stays ignored across execve, whereas a handler would be reset.
    if (start.ignored_signal) signal(start.ignored_signal, SIG_IGN);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Status 126 means the set-up failed and 127 that execve did, which tells them apart in the
    // wait status.
    if (out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
    // Copies made by dup2 lack the close-on-exec flag, so 0, 1 and 2 reach the program while the
    // pipe's original descriptors do not.
    if (dup2(in[0], 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // With the parent's reading end closed, a write after the program has ended fails instead of
  // filling a pipe nobody reads.
  close(in[0]);
  input_ = in[1];
  if (pid_ < 0) {
    ADD_FAILURE() << "fork failed";
    return;
  }
  if (!options.input.empty()) Type(options.input);
}

Started::~Started() {
  CloseInput();
  // Once reaped, the number may belong to another process, so it must not be signalled.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void Started::Type(const std::string& keys) {
  if (input_ < 0) return;
  // A pipe whose reader is gone fails the write instead of ending the test program.
  sigset_t pipe_only, old;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &old);
  EXPECT_EQ(write(input_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  struct timespec zero {0, 0};
  // A SIGPIPE raised by the write is still pending here; it is taken off before the old mask
  // returns, or unblocking would deliver it.
  while (sigtimedwait(&pipe_only, nullptr, &zero) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void Started::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

bool Started::WaitFor(const std::function<bool()>& ready) {
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  for (;;) {
    if (ready()) return true;
    if (!reaped_ && waitpid(pid_, &wait_status_, WNOHANG) == pid_) reaped_ = true;
    // One more look after the end: the program may have met the condition between the check above
    // and its exit.
    if (reaped_) return ready();
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool Started::ScreenShows(const std::string& text) const {
  return ReadFile(io_.path() / "screens").find(text) != std::string::npos;
}

int Started::Wait() { return Wait(std::chrono::duration_cast<std::chrono::seconds>(kDeadline)); }

int Started::Wait(std::chrono::seconds give_up) {
  // A child already reaped by WaitFor, or by an earlier Wait, gives its stored status again.
  if (reaped_ || pid_ <= 0) return wait_status_;
  const auto deadline = std::chrono::steady_clock::now() + give_up;
  for (;;) {
    pid_t r = waitpid(pid_, &wait_status_, WNOHANG);
    if (r == pid_) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the program did not end; killed";
      kill(pid_, SIGKILL);
      // This wait may block, since SIGKILL cannot be ignored; the status returned then shows that
      // signal.
      waitpid(pid_, &wait_status_, 0);
      break;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  reaped_ = true;
  return wait_status_;
}

std::string Started::Err() const { return ReadFile(io_.path() / "err"); }

}  // namespace e2e
