// The caller's line: a tty device with real modem lines, or an inherited socket or pipe (fd:N).
#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>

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
constexpr int kMaxReadChunks = 16;  // what one stop check takes in at most

bool IsStopByte(unsigned char b) { return b == 3 || b == 11 || b == 24 || b == 27; }

// The local keyboard while standard input is the caller's line: never a key.
class NoKeys : public KeySource {
 public:
  bool KeyWaiting() override { return false; }
  int ReadKey() override { return -1; }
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
bool CanBeALine(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool SameFile(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A descriptor to the caller. The carrier is there until the line hangs up, a read finds its end
// or a write fails; after that nothing more is written or read.
class DescriptorLine : public SerialPort {
 public:
  DescriptorLine(int fd, bool owned) : fd_(fd), owned_(owned) {
    struct stat st;
    socket_ = fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
    int flags = fcntl(fd, F_GETFL);
    readable_ = flags != -1 && (flags & O_ACCMODE) != O_WRONLY;
  }
  ~DescriptorLine() override {
    if (owned_) close(fd_);
  }
  DescriptorLine(const DescriptorLine&) = delete;
  DescriptorLine& operator=(const DescriptorLine&) = delete;

  int fd() const { return fd_; }

  uint16_t StatusWord() override { return Connected() ? kConnected : kNoCarrier; }

  void Send(uint8_t byte) override {
    while (!lost_) {
      ssize_t n = socket_ ? send(fd_, &byte, 1, MSG_NOSIGNAL) : WriteWithoutSigpipe(fd_, &byte, 1);
      if (n == 1) return;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitWritable()) continue;
      lost_ = true;
    }
  }

  bool StopRequested() override {
    bool stop = false;
    unsigned char buf[kReadChunk];
    for (int chunk = 0; chunk < kMaxReadChunks && readable_ && !lost_; ++chunk) {
      struct pollfd p {fd_, POLLIN, 0};
      if (PollOnce(&p, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) break;
      ssize_t n = socket_ ? recv(fd_, buf, sizeof buf, MSG_DONTWAIT) : read(fd_, buf, sizeof buf);
      if (n > 0) {
        for (ssize_t i = 0; i < n; ++i) stop = stop || IsStopByte(buf[i]);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      lost_ = true;  // the end of the line, or a read error
    }
    return stop;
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
  bool socket_ = false;
  bool readable_ = false;
  bool lost_ = false;

 private:
  bool WaitWritable() {
    struct pollfd p {fd_, POLLOUT, 0};
    return PollOnce(&p, -1) > 0 && (p.revents & POLLOUT) && !(p.revents & (POLLHUP | POLLERR | POLLNVAL));
  }
};

// A tty device in raw mode; its settings are put back when it is closed.
class TtyLine : public DescriptorLine {
 public:
  TtyLine(int fd, const struct termios& saved) : DescriptorLine(fd, true), saved_(saved) {}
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

std::unique_ptr<DescriptorLine> OpenInherited(std::string_view number) {
  int fd = -1;
  const char* end = number.data() + number.size();
  auto [ptr, ec] = std::from_chars(number.data(), end, fd);
  if (number.empty() || ec != std::errc() || ptr != end || fd < 0) return nullptr;
  int fd_flags = fcntl(fd, F_GETFD);
  if (fd_flags == -1 || !CanBeALine(fd)) return nullptr;
  // Child programs get no copy of the caller's line; standard streams stay as they are.
  if (fd > 2) fcntl(fd, F_SETFD, fd_flags | FD_CLOEXEC);
  return std::make_unique<DescriptorLine>(fd, false);
}

std::unique_ptr<DescriptorLine> OpenDevice(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (!CanBeALine(fd)) {
    close(fd);
    return nullptr;
  }
  if (!isatty(fd)) return std::make_unique<DescriptorLine>(fd, true);
  struct termios saved, raw;
  if (tcgetattr(fd, &saved) != 0) {
    close(fd);
    return nullptr;
  }
  raw = saved;
  cfmakeraw(&raw);
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<TtyLine>(fd, saved);
}

}  // namespace

std::unique_ptr<SerialPort> OpenComPort(int comport) {
  if (comport < 0 || comport > 3) return nullptr;
  const std::string variable = "VANTRIX_COM" + std::to_string(comport + 1);
  const char* value = std::getenv(variable.c_str());
  const std::string name = value ? std::string(value) : "/dev/ttyS" + std::to_string(comport);
  std::unique_ptr<DescriptorLine> line =
      name.starts_with("fd:") ? OpenInherited(std::string_view(name).substr(3)) : OpenDevice(name);
  // The caller's line is never also read as the local keyboard.
  if (line && SameFile(line->fd(), 0)) {
    TheConsole().SetKeySource(std::make_unique<NoKeys>());
    SetChildStdinDetached(true);
  }
  return line;
}

}  // namespace platform
