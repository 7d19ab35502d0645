// The caller's line: a tty device with real modem lines, or an inherited socket or pipe (fd:N), which
// may speak telnet (fd:N,telnet); and the door run's isolation of the caller's descriptors.
#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/shell.h"

namespace platform {
namespace {

constexpr uint16_t kTransmitterEmpty = 0x6000;  // line status 60h: holding and shift registers empty
constexpr uint16_t kCarrier = 0x80;
constexpr uint16_t kRing = 0x40;
constexpr uint16_t kDsr = 0x20;
constexpr uint16_t kCts = 0x10;
constexpr uint16_t kConnected = kTransmitterEmpty | kCarrier | kDsr | kCts;  // 0x60B0
constexpr uint16_t kNoCarrier = kTransmitterEmpty | kDsr | kCts;             // 0x6030

constexpr size_t kReadChunk = 256;
constexpr int kMaxReadChunks = 16;    // what one stop check takes in at most
constexpr int64_t kWaitSliceMs = 10;  // how often a wait for a full line looks at keys and the screen
constexpr size_t kMaxReplies = 4096;  // telnet answers held for a line that takes nothing

bool IsStopByte(unsigned char b) { return b == 3 || b == 11 || b == 24 || b == 27; }

std::string ErrorText(int error) {
  char buf[128];
  return strerror_r(error, buf, sizeof buf);  // the GNU form: returns the text
}

// Telnet commands (RFC 854) and the one option answered with yes (RFC 860).
constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250, kSe = 240;
constexpr uint8_t kInterruptProcess = 244, kAbortOutput = 245;
constexpr uint8_t kTimingMark = 6;

// The caller's bytes on a telnet line, read as a telnet peer reads them: commands and negotiations
// never reach the data; "interrupt process" and "abort output" are a stop; a timing mark is
// answered and every other option refused. The state carries over from one read to the next.
class TelnetReader {
 public:
  // The data byte that `b` is, or -1 when it belongs to a command.
  int Take(uint8_t b, bool* stop, std::string* replies) {
    switch (state_) {
      case State::kData:
        if (b != kIac) return b;
        state_ = State::kCommand;
        return -1;
      case State::kCommand:
        state_ = State::kData;
        if (b == kIac) return kIac;  // IAC IAC: a data byte FF
        if (b == kDo || b == kDont || b == kWill || b == kWont) {
          verb_ = b;
          state_ = State::kOption;
        } else if (b == kSb) {
          state_ = State::kSub;
        } else if (b == kInterruptProcess || b == kAbortOutput) {
          *stop = true;
        }
        return -1;  // other commands (NOP, AYT, BRK, GA, ...) are dropped
      case State::kOption:
        state_ = State::kData;
        if (verb_ == kDo) Reply(replies, b == kTimingMark ? kWill : kWont, b);
        if (verb_ == kWill) Reply(replies, kDont, b);
        return -1;  // WONT and DONT agree with what this side does: no answer
      case State::kSub:
        if (b == kIac) state_ = State::kSubCommand;
        return -1;
      case State::kSubCommand:
        state_ = b == kSe ? State::kData : State::kSub;
        return -1;
    }
    return -1;
  }

 private:
  enum class State { kData, kCommand, kOption, kSub, kSubCommand };
  static void Reply(std::string* replies, uint8_t verb, uint8_t option) {
    if (replies->size() + 3 > kMaxReplies) return;
    replies->push_back(static_cast<char>(kIac));
    replies->push_back(static_cast<char>(verb));
    replies->push_back(static_cast<char>(option));
  }
  State state_ = State::kData;
  uint8_t verb_ = 0;
};

// write() that does not die of SIGPIPE when the reader of a pipe is gone: EPIPE is reported instead.
ssize_t WriteWithoutSigpipe(int fd, const void* data, size_t size) {
  sigset_t pipe_only, old_mask, pending;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &old_mask);
  sigemptyset(&pending);
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  ssize_t n = write(fd, data, size);
  const int saved = errno;
  if (n < 0 && saved == EPIPE && !was_pending) {
    const struct timespec zero {0, 0};
    while (sigtimedwait(&pipe_only, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  errno = saved;
  return n;
}

int PollOnce(struct pollfd* p, int timeout_ms) {
  int r;
  while ((r = poll(p, 1, timeout_ms)) < 0 && errno == EINTR) {
  }
  return r;
}

// A line is a socket, a pipe or a device; never a file, such as one of ours that took a free number.
bool CanBeALine(const struct stat& st) { return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode); }

bool SameFile(const struct stat& a, const struct stat& b) {
  if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return true;
  return S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode) && a.st_rdev == b.st_rdev;  // one tty, two names
}

bool SameFile(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && SameFile(sa, sb);
}

// A line's name as VANTRIX_COM<n> gives it: "fd:N", "fd:N,telnet", or a device path.
struct LineName {
  std::string text;
  bool descriptor = false;
  int fd = -1;  // -1 when "fd:" is followed by no descriptor number
  bool telnet = false;
};

LineName NameOfLine(int comport) {
  const std::string variable = "VANTRIX_COM" + std::to_string(comport + 1);
  const char* value = std::getenv(variable.c_str());
  LineName line;
  line.text = value ? std::string(value) : "/dev/ttyS" + std::to_string(comport);
  if (!line.text.starts_with("fd:")) return line;
  line.descriptor = true;
  std::string_view number = std::string_view(line.text).substr(3);
  if (number.ends_with(",telnet")) {
    line.telnet = true;
    number.remove_suffix(7);
  }
  int fd = -1;
  const char* end = number.data() + number.size();
  auto [ptr, ec] = std::from_chars(number.data(), end, fd);
  if (!number.empty() && ec == std::errc() && ptr == end && fd >= 0) line.fd = fd;
  return line;
}

// A descriptor to the caller. The carrier is there until the line hangs up, a read finds its end,
// a write fails or a byte waits too long; after that nothing more is written or read.
class DescriptorLine : public SerialPort {
 public:
  DescriptorLine(int fd, bool owned, bool telnet) : fd_(fd), owned_(owned), telnet_(telnet) {
    struct stat st;
    socket_ = fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
    int flags = fcntl(fd, F_GETFL);
    readable_ = flags != -1 && (flags & O_ACCMODE) != O_WRONLY;
  }
  ~DescriptorLine() override {
    FlushReplies(false);  // telnet answers still held go out if the line takes them now
    if (owned_) close(fd_);
  }
  DescriptorLine(const DescriptorLine&) = delete;
  DescriptorLine& operator=(const DescriptorLine&) = delete;

  int fd() const { return fd_; }

  uint16_t StatusWord() override { return Connected() ? kConnected : kNoCarrier; }

  void Send(uint8_t byte) override {
    FlushReplies(true);
    if (lost_) return;
    const uint8_t doubled[2] = {byte, byte};
    Write(doubled, telnet_ && byte == kIac ? 2 : 1);
    FlushReplies(true);
  }

  bool StopRequested() override {
    if (ReadInput()) stop_pending_ = true;
    FlushReplies(false);
    const bool stop = stop_pending_;
    stop_pending_ = false;
    return stop;
  }

  bool Lost() override { return lost_; }

  // Keys the caller typed before the line was taken up were meant for the BBS: they are dropped
  // (telnet requests among them are still answered).
  void DropTypeAhead() {
    ReadInput();
    FlushReplies(false);
  }

 protected:
  bool Connected() {
    if (lost_) return false;
    short events = readable_ ? POLLIN : 0;
#ifdef POLLRDHUP
    if (socket_) events |= POLLRDHUP;
#endif
    struct pollfd p {fd_, events, 0};
    short gone = POLLHUP | POLLERR | POLLNVAL;
#ifdef POLLRDHUP
    gone |= POLLRDHUP;
#endif
    if (PollOnce(&p, 0) < 0 || (p.revents & gone)) {
      lost_ = true;
    } else if (socket_ && (p.revents & POLLIN)) {
      char c;
      if (recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0) lost_ = true;  // orderly end from the peer
    }
    return !lost_;
  }

  int fd_;
  bool owned_;
  bool telnet_;
  bool socket_ = false;
  bool readable_ = false;
  bool lost_ = false;

 private:
  // Takes in what the caller sent (never waiting); true when a stop was among it.
  bool ReadInput() {
    bool stop = false;
    unsigned char buf[kReadChunk];
    for (int chunk = 0; chunk < kMaxReadChunks && readable_ && !lost_; ++chunk) {
      struct pollfd p {fd_, POLLIN, 0};
      if (PollOnce(&p, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) break;
      ssize_t n = socket_ ? recv(fd_, buf, sizeof buf, MSG_DONTWAIT) : read(fd_, buf, sizeof buf);
      if (n > 0) {
        for (ssize_t i = 0; i < n; ++i) {
          int data = telnet_ ? telnet_reader_.Take(buf[i], &stop, &replies_) : buf[i];
          stop = stop || (data >= 0 && IsStopByte(static_cast<unsigned char>(data)));
        }
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      lost_ = true;  // the end of the line, or a read error
    }
    return stop;
  }

  // One attempt that never waits: the bytes written, 0 when the line has no room now, -1 when it is
  // gone. The descriptor's blocking mode belongs to the BBS as well and is never changed: a socket
  // is sent to with MSG_DONTWAIT; anything else is polled first and given one byte, which a line
  // with room takes without waiting.
  ssize_t TryWrite(const uint8_t* data, size_t size) {
    for (;;) {
      ssize_t n;
      if (socket_) {
        n = send(fd_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
      } else {
        struct pollfd p {fd_, POLLOUT, 0};
        int r = PollOnce(&p, 0);
        if (r < 0) return -1;
        if (r == 0) return 0;
        if (!(p.revents & POLLOUT)) return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) ? -1 : 0;
        n = WriteWithoutSigpipe(fd_, data, 1);
      }
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
      return -1;
    }
  }

  // Waits a little for room on the line, reading the caller's input and running the wait hook
  // meanwhile. False once the line has taken nothing for the time limit: the caller stopped
  // reading, and the line is lost.
  bool WaitForRoom(int64_t* waiting_since) {
    const int64_t now = CoarseMilliseconds();
    if (*waiting_since < 0) *waiting_since = now;
    const int64_t left = timeout_ms_ - (now - *waiting_since);
    if (left <= 0) {
      lost_ = true;
      return false;
    }
    struct pollfd p {fd_, static_cast<short>(POLLOUT | (readable_ ? POLLIN : 0)), 0};
    if (PollOnce(&p, static_cast<int>(std::min(left, kWaitSliceMs))) > 0 && (p.revents & POLLIN) && ReadInput())
      stop_pending_ = true;
    if (wait_hook_) wait_hook_();
    return !lost_;
  }

  // Writes the bytes, waiting while the line has no room. A caller's stop read meanwhile gives
  // them up, unless some of them are already out.
  void Write(const uint8_t* data, size_t size) {
    size_t done = 0;
    int64_t waiting_since = -1;
    while (done < size && !lost_) {
      ssize_t n = TryWrite(data + done, size - done);
      if (n < 0) {
        lost_ = true;
      } else if (n > 0) {
        done += static_cast<size_t>(n);
        waiting_since = -1;
      } else if ((stop_pending_ && done == 0) || !WaitForRoom(&waiting_since)) {
        return;
      }
    }
  }

  // The telnet answers held, in order: all of them with `wait` (but for a caller's stop, at the
  // end of an answer), else what the line takes now.
  void FlushReplies(bool wait) {
    int64_t waiting_since = -1;
    while (!replies_.empty() && !lost_) {
      ssize_t n = TryWrite(reinterpret_cast<const uint8_t*>(replies_.data()), replies_.size());
      if (n < 0) {
        lost_ = true;
      } else if (n > 0) {
        replies_.erase(0, static_cast<size_t>(n));  // what comes in meanwhile is added behind
        waiting_since = -1;
      } else if (!wait || (stop_pending_ && replies_.size() % 3 == 0) || !WaitForRoom(&waiting_since)) {
        return;
      }
    }
  }

  const int64_t timeout_ms_ = DoorWaitLimitMs();
  bool stop_pending_ = false;  // a stop read while a byte waited, not yet reported
  TelnetReader telnet_reader_;
  std::string replies_;
};

// A tty device in raw mode; its settings are put back when it is closed.
class TtyLine : public DescriptorLine {
 public:
  TtyLine(int fd, const struct termios& saved) : DescriptorLine(fd, true, false), saved_(saved) {}
  ~TtyLine() override { tcsetattr(fd_, TCSANOW, &saved_); }

  uint16_t StatusWord() override {
    int lines = 0;
    if (ioctl(fd_, TIOCMGET, &lines) == 0) {
      uint16_t word = kTransmitterEmpty;
      if ((lines & TIOCM_CAR) && !lost_) word |= kCarrier;
      if (lines & TIOCM_RNG) word |= kRing;
      if (lines & TIOCM_DSR) word |= kDsr;
      if (lines & TIOCM_CTS) word |= kCts;
      return word;
    }
    // A pseudo-terminal has no modem lines: carrier while it is not hung up.
    if (errno == ENOTTY || errno == EINVAL) return DescriptorLine::StatusWord();
    lost_ = true;
    return kNoCarrier;
  }

 private:
  struct termios saved_;
};

constexpr const char* kNotALine = "Not a device, socket or pipe";

std::unique_ptr<DescriptorLine> OpenInherited(const LineName& name, std::string* error) {
  if (name.fd < 0) {
    *error = ErrorText(EINVAL);
    return nullptr;
  }
  int fd_flags = fcntl(name.fd, F_GETFD);
  struct stat st;
  if (fd_flags == -1 || fstat(name.fd, &st) != 0) {
    *error = ErrorText(errno);
    return nullptr;
  }
  if (!CanBeALine(st)) {
    *error = kNotALine;
    return nullptr;
  }
  // Child programs get no copy of the caller's line; standard streams stay as they are.
  if (name.fd > 2) fcntl(name.fd, F_SETFD, fd_flags | FD_CLOEXEC);
  return std::make_unique<DescriptorLine>(name.fd, false, name.telnet);
}

std::unique_ptr<DescriptorLine> OpenDevice(const std::string& path, std::string* error) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    *error = ErrorText(errno);
    if (fd >= 0) close(fd);
    return nullptr;
  }
  if (!CanBeALine(st)) {
    close(fd);
    *error = kNotALine;
    return nullptr;
  }
  if (!isatty(fd)) return std::make_unique<DescriptorLine>(fd, true, false);
  struct termios saved, raw;
  if (tcgetattr(fd, &saved) != 0) {
    *error = ErrorText(errno);
    close(fd);
    return nullptr;
  }
  raw = saved;
  cfmakeraw(&raw);
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    *error = ErrorText(errno);
    close(fd);
    return nullptr;
  }
  return std::make_unique<TtyLine>(fd, saved);
}

// The standard streams that are one of the caller's files; never the keyboard or a child's stream.
void KeepStreamsFromCaller(const std::vector<struct stat>& caller, const std::vector<int>& line_fds) {
  bool theirs[3] = {};
  for (int stream = 0; stream < 3; ++stream) {
    struct stat st;
    if (fstat(stream, &st) != 0) continue;
    theirs[stream] = std::any_of(caller.begin(), caller.end(), [&](const struct stat& c) { return SameFile(st, c); });
  }
  if (!theirs[0] && !theirs[1] && !theirs[2]) return;
  // The local terminal: a standard stream that is a terminal and not the caller's, opened anew for
  // reading and writing.
  int local = -1;
  for (int stream = 0; stream < 3 && local < 0; ++stream) {
    if (theirs[stream] || !isatty(stream)) continue;
    char name[256];
    if (ttyname_r(stream, name, sizeof name) == 0) local = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  for (int stream = 0; stream < 3; ++stream)
    if (theirs[stream]) ReplaceChildStream(stream, local);
  if (theirs[0] || theirs[1]) TheConsole().SetKeySource(NoKeys());
  // What the program itself says on standard error (a run's closing note, a sanitizer's report) is
  // for the sysop, never for the caller: it goes to the local terminal, else nowhere. Not when the
  // caller's line is descriptor 2 itself.
  if (theirs[2] && std::find(line_fds.begin(), line_fds.end(), 2) == line_fds.end()) {
    int target = local >= 0 ? local : open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (target >= 0) dup2(target, 2);
    if (target >= 0 && target != local) close(target);
  }
}

}  // namespace

std::unique_ptr<SerialPort> OpenComPort(int comport, LineOpenFailure* failure) {
  if (comport < 0 || comport > 3) return nullptr;
  const LineName name = NameOfLine(comport);
  std::string error;
  std::unique_ptr<DescriptorLine> line = name.descriptor ? OpenInherited(name, &error) : OpenDevice(name.text, &error);
  if (!line) {
    if (failure) *failure = LineOpenFailure{name.text, error};
    return nullptr;
  }
  // The caller's line is never also read as the local keyboard.
  struct stat st;
  if (fstat(line->fd(), &st) == 0 && SameFile(line->fd(), 0)) KeepStreamsFromCaller({st}, {line->fd()});
  line->DropTypeAhead();
  return line;
}

void IsolateCaller() {
  std::vector<struct stat> caller;
  std::vector<int> line_fds;
  for (int comport = 0; comport < 4; ++comport) {
    const LineName name = NameOfLine(comport);
    struct stat st;
    if (name.descriptor) {
      if (name.fd < 0 || fstat(name.fd, &st) != 0 || !CanBeALine(st)) continue;
      caller.push_back(st);
      line_fds.push_back(name.fd);
      if (name.fd > 2) fcntl(name.fd, F_SETFD, fcntl(name.fd, F_GETFD) | FD_CLOEXEC);
    } else if (stat(name.text.c_str(), &st) == 0 && S_ISCHR(st.st_mode)) {
      caller.push_back(st);
    }
  }
  KeepStreamsFromCaller(caller, line_fds);
  setenv("VANTRIX_DOOR", "1", 1);
  TheConsole().LimitKeyWaits(DoorWaitLimitMs());
}

}  // namespace platform
