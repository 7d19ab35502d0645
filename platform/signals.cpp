// Fatal signals on POSIX: a handler that only writes the signal's number into a pipe, and a thread of
// its own that reads it and does the work.
//
// Why a thread: what a signal has to do here is not async-signal-safe. The log's closing line needs
// the local time formatted, the lines the log holds back are written under the log's lock, and the
// terminal is given back under its drawing lock, so that a frame being drawn on another thread is
// never cut by the restoring bytes. A handler that took those locks could deadlock with the thread it
// interrupted. So the handler writes one byte (async-signal-safe), and the signal thread, which takes
// no signal itself, does the rest as ordinary code and then ends the program by the same signal.
// A signal the program's own write causes (SIGPIPE, SIGXFSZ) comes the same way: the write fails
// (EPIPE, EFBIG) and the program ends by the signal once the work is done. SIGABRT is the exception:
// abort() raises it in the failing thread and ends the program as soon as the handler returns, so
// its handler does at once what is safe there: the temporary files and the terminal's bytes.
#include "platform/signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/out_file.h"

namespace platform {
namespace {

int g_pipe[2] = {-1, -1};
std::atomic<void (*)()> g_terminal_restore{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free, "read by a signal handler");

// Which signals this program took over; written once, before any handler is installed.
bool g_taken[NSIG] = {};

struct Hooks {
  std::mutex mutex;  // held while the hooks run: a hook being removed waits for them
  std::vector<std::pair<int, std::function<void(int)>>> list;
  int next_id = 0;
};

// Never destroyed: the signal thread may still use it while the program exits.
Hooks& TheHooks() {
  static Hooks* hooks = new Hooks;
  return *hooks;
}

extern "C" void OnFatalSignal(int sig) {
  int saved_errno = errno;
  unsigned char number = static_cast<unsigned char>(sig);
  ssize_t ignored = write(g_pipe[1], &number, 1);  // a full pipe already holds a signal
  (void)ignored;
  errno = saved_errno;
}

extern "C" void OnAbort(int sig) {
  int saved_errno = errno;
  dosfs::RemoveTemporaryFilesNow();
  if (void (*restore)() = g_terminal_restore.load()) restore();
  errno = saved_errno;
  raise(sig);  // SA_RESETHAND put the default action back; it is taken once this handler returns
}

void SetDefault(int sig) {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

[[noreturn]] void EndBy(int sig) {
  dosfs::RemoveTemporaryFilesNow();
  {
    Hooks& hooks = TheHooks();
    hooks.mutex.lock();  // kept: nothing is added or removed any more
    for (auto& hook : hooks.list) hook.second(sig);
  }
  dosfs::RemoveTemporaryFilesNow();  // any made while the hooks ran
  if (void (*restore)() = g_terminal_restore.load()) restore();
  SetDefault(sig);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  _exit(128 + sig);  // not reached: every signal handled here ends the program by default
}

void SignalThread() {
  for (;;) {
    unsigned char number = 0;
    ssize_t n = read(g_pipe[0], &number, 1);
    if (n == 1) EndBy(number);
    if (n < 0 && errno == EINTR) continue;
    return;
  }
}

bool IgnoredAtStart(int sig) {
  struct sigaction old {};
  return sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

void Start() {
  if (pipe2(g_pipe, O_CLOEXEC) != 0) return;
  fcntl(g_pipe[1], F_SETFL, fcntl(g_pipe[1], F_GETFL) | O_NONBLOCK);
  // The thread takes no signal: they reach the program's own threads, whose handler wakes it.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  std::thread(SignalThread).detach();
  pthread_sigmask(SIG_SETMASK, &old, nullptr);

  struct sigaction sa {};
  sa.sa_handler = OnFatalSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : TerminatingSignals()) {
    if (IgnoredAtStart(sig)) continue;
    g_taken[sig] = true;
    sigaction(sig, &sa, nullptr);
  }
  if (!IgnoredAtStart(SIGABRT)) {
    struct sigaction abort_sa {};
    abort_sa.sa_handler = OnAbort;
    sigemptyset(&abort_sa.sa_mask);
    abort_sa.sa_flags = SA_RESETHAND;
    g_taken[SIGABRT] = true;
    sigaction(SIGABRT, &abort_sa, nullptr);
  }
}

constexpr int kLibrarySignals[] = {SIGTSTP, SIGWINCH};
struct sigaction g_library_actions[std::size(kLibrarySignals)];

}  // namespace

std::vector<int> TerminatingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGPIPE,
                              SIGALRM, SIGTERM, SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF};
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGIO
  signals.push_back(SIGIO);
#endif
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
  std::sort(signals.begin(), signals.end());
  return signals;
}

void StartSignalHandling() {
  static std::once_flag once;
  std::call_once(once, Start);
}

FatalSignalHook::FatalSignalHook(std::function<void(int)> work) {
  Hooks& hooks = TheHooks();
  std::lock_guard<std::mutex> lock(hooks.mutex);
  id_ = hooks.next_id++;
  hooks.list.emplace_back(id_, std::move(work));
}

FatalSignalHook::~FatalSignalHook() {
  Hooks& hooks = TheHooks();
  std::lock_guard<std::mutex> lock(hooks.mutex);
  for (auto it = hooks.list.begin(); it != hooks.list.end(); ++it)
    if (it->first == id_) {
      hooks.list.erase(it);
      break;
    }
}

RemovedOnFatalSignal::RemovedOnFatalSignal(std::string host_path)
    : hook_([path = std::move(host_path)](int) { unlink(path.c_str()); }) {}

void SetTerminalRestore(void (*restore)()) { g_terminal_restore.store(restore); }

void SaveLibrarySignals() {
  for (size_t i = 0; i < std::size(kLibrarySignals); ++i) sigaction(kLibrarySignals[i], nullptr, &g_library_actions[i]);
}

void RestoreLibrarySignals() {
  for (size_t i = 0; i < std::size(kLibrarySignals); ++i) sigaction(kLibrarySignals[i], &g_library_actions[i], nullptr);
}

void ResetSignalsForChild() {
  for (int sig = 1; sig < NSIG; ++sig)
    if (g_taken[sig]) SetDefault(sig);
}

}  // namespace platform
