// The serial backends for real: a socketpair as an inherited descriptor, a pipe, and a pty as a tty device.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/serial.h"
#include "tests/support/e2e.h"

namespace {

// Guards the waits for bytes that the kernel delivers a moment later; no result depends on it.
constexpr int kPatienceMs = 10000;

// Sets VANTRIX_COM<n> for one test and puts back what was there before.
class ComVariable {
 public:
  // The number in the name is one above the port's index: ComVariable(1, ...) sets the variable
  // that OpenComPort(0) reads. The old value is copied before setenv, which may make the pointer
  // from getenv invalid.
  ComVariable(int n, const std::string& value) : name_("VANTRIX_COM" + std::to_string(n)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    setenv(name_.c_str(), value.c_str(), 1);
  }
  // A variable that was not set before is removed again, not left empty, so later tests find the
  // environment as it was.
  ~ComVariable() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Owns both ends. A test declares it before the port, so the port is destroyed first and never
// holds a number that has been closed already.
struct SocketPair {
  int lister = -1;  // handed to the port as fd:N
  int caller = -1;
  SocketPair() {
    int sv[2];
    // An EXPECT because the ASSERT macros return from the function, which a constructor doesn't
    // allow.
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    lister = sv[0];
    caller = sv[1];
  }
  ~SocketPair() {
    if (lister >= 0) close(lister);
    if (caller >= 0) close(caller);
  }
  void HangUp() {
    close(caller);
    // Keeps the destructor from closing the number a second time, when it might already belong to
    // another descriptor.
    caller = -1;
  }
  std::string Name() const { return "fd:" + std::to_string(lister); }
};

void WriteAll(int fd, const std::string& bytes) {
  // A short write counts as a failure too. The ASSERT returns from this helper only, and the
  // calling test goes on.
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Reads until `count` bytes have come (or the patience runs out).
std::string ReadBytes(int fd, size_t count) {
  // A count of 0 returns an empty string at once, which the cases without an answer rely on. A
  // read may bring more than was asked for; the surplus stays in the result, so the comparison in
  // the test fails on it.
  std::string got;
  while (got.size() < count) {
    struct pollfd p {fd, POLLIN, 0};
    // Poll gives 0 when the time is up and -1 on an error. Both end the loop with what has come so
    // far, and the test then fails on the short string instead of hanging.
    if (poll(&p, 1, kPatienceMs) <= 0) break;
    char buf[256];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

// A timeout of 0 only asks about this moment. POLLIN is checked on its own because poll also
// returns 1 when there is just an error on the descriptor.
bool Readable(int fd, int timeout_ms) {
  struct pollfd p {fd, POLLIN, 0};
  return poll(&p, 1, timeout_ms) == 1 && (p.revents & POLLIN);
}

TEST(SerialDescriptor, CarrierWhileThePeerIsConnectedAndNoCarrierAfterItHangsUp) {
  SocketPair line;
  ComVariable com(1, line.Name());
  auto port = platform::OpenComPort(0);
  ASSERT_NE(port, nullptr);
  // The two status words in this test differ in bit 0x80 alone, the carrier: 0x60B0 with it and
  // 0x6030 without. It is asked twice to show that asking changes nothing.
  EXPECT_EQ(port->StatusWord(), 0x60B0);
  EXPECT_EQ(port->StatusWord(), 0x60B0);
  line.HangUp();
  EXPECT_EQ(port->StatusWord(), 0x6030);
  port->Send('x');  // no SIGPIPE, nothing to do
  EXPECT_FALSE(port->StopRequested());
  EXPECT_EQ(port->StatusWord(), 0x6030);
}

TEST(SerialDescriptor, SendDeliversTheBytesExactly) {
  SocketPair line;
  ComVariable com(1, line.Name());
  auto port = platform::OpenComPort(0);
  ASSERT_NE(port, nullptr);
  const std::string bytes("\n\x1b[1;36mA\r\n\b\b\b\b\x00\xff\x03", 16);
  for (char c : bytes) port->Send(static_cast<uint8_t>(c));
  EXPECT_EQ(ReadBytes(line.caller, bytes.size()), std::string("\n\x1b[1;36mA\r\n\b\b\b\b\x00\xff\x03", 16));
  EXPECT_FALSE(Readable(line.caller, 0)) << "nothing beyond the bytes sent";
}

// Opens a new line for each case, so that no bytes or state are carried from one to the next.
TEST(SerialDescriptor, StopRequestedOnlyForTheFourStopKeys) {
  struct Case {
    std::string sent;
    bool stop;
  };
  // The long case without a stop holds the neighbours of the stop keys, such as 0x0A and 0x0C
  // around 0x0B and 0x17 and 0x19 around 0x18, so a comparison that is off by one or tests a range
  // fails.
  const Case cases[] = {
      {"", false},       {"abc", false},    {"\x03", true},          {"\x0b", true},
      {"\x18", true},    {"\x1b", true},    {"ab\x18yz", true},      {"\x02\x04\x0a\x0c\x17\x19\x1a\x1c", false},
      {"fF q\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.sent));
    SocketPair line;
    ComVariable com(1, line.Name());
    auto port = platform::OpenComPort(0);
    ASSERT_NE(port, nullptr);
    if (!c.sent.empty()) WriteAll(line.caller, c.sent);
    // No wait is needed before this, because bytes written to a local socket can be read as soon
    // as write returns. The case that sends nothing shows that the call doesn't block on a quiet
    // line.
    EXPECT_EQ(port->StopRequested(), c.stop);
    EXPECT_FALSE(port->StopRequested()) << "what was read is gone";
    EXPECT_EQ(port->StatusWord(), 0x60B0) << "reading keeps the carrier";
  }
}

// The port gets the write end of a pipe, a line that can't be read from. Its carrier can fail only
// through the reader's closing.
TEST(SerialDescriptor, PipeWhoseReaderIsGoneLosesTheCarrierWithoutSigpipe) {
  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
  ComVariable com(1, "fd:" + std::to_string(p[1]));
  auto port = platform::OpenComPort(0);
  ASSERT_NE(port, nullptr);
  port->Send('A');
  EXPECT_EQ(ReadBytes(p[0], 1), "A");
  EXPECT_EQ(port->StatusWord(), 0x60B0);
  close(p[0]);
  // Writing to a pipe without a reader fails with EPIPE and raises SIGPIPE, which by default ends
  // the process. That the test goes on at all is part of the result.
  port->Send('B');
  EXPECT_EQ(port->StatusWord(), 0x6030);
  sigset_t pending;
  sigemptyset(&pending);
  // A signal that was merely blocked during the write would still be pending here and would strike
  // once it is unblocked, so none may be left over.
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
  // The port goes first, while its descriptor is still open. After the close the number could be
  // given to something else.
  port.reset();
  close(p[1]);
}

TEST(SerialDescriptor, StandardInputAsTheLineIsNeverReadAsTheKeyboard) {
  SocketPair line;
  // Keeps the real standard input under another number, as dup2 below closes descriptor 0 before
  // it puts the socket there.
  int saved_stdin = dup(0);
  ASSERT_GE(saved_stdin, 0);
  ASSERT_EQ(dup2(line.lister, 0), 0);
  // Without the port, a byte from the caller is a key.
  WriteAll(line.caller, "x");
  // Shows that the keyboard source does read descriptor 0 now. Without this, the check for no key
  // further down would prove nothing.
  EXPECT_TRUE(platform::StdinKeys()->KeyWaiting());
  {
    ComVariable com(1, "fd:0");
    auto port = platform::OpenComPort(0);
    ASSERT_NE(port, nullptr);
    WriteAll(line.caller, "y\x03");
    // Makes sure that the bytes have arrived, so that no key below means the console leaves them
    // alone and not that they are late.
    ASSERT_TRUE(Readable(0, kPatienceMs));
    EXPECT_FALSE(platform::TheConsole().KbHit());
    // The stop byte reaches the port although the console was asked first, so the console didn't
    // take it.
    EXPECT_TRUE(port->StopRequested());
  }
  // Gives the console its keyboard source again for the tests that follow, before descriptor 0 is
  // put back.
  platform::TheConsole().SetKeySource(platform::StdinKeys());
  dup2(saved_stdin, 0);
  close(saved_stdin);
}

TEST(SerialDescriptor, InheritedDescriptorIsNotPassedToChildPrograms) {
  SocketPair line;
  // The pair is created with close-on-exec set, so the flag is taken off first, as on a descriptor
  // handed down by a parent. Otherwise the check at the end would pass without the port doing
  // anything.
  int flags = fcntl(line.lister, F_GETFD);
  ASSERT_EQ(fcntl(line.lister, F_SETFD, flags & ~FD_CLOEXEC), 0);
  ComVariable com(1, line.Name());
  auto port = platform::OpenComPort(0);
  ASSERT_NE(port, nullptr);
  EXPECT_NE(fcntl(line.lister, F_GETFD) & FD_CLOEXEC, 0);
}

TEST(SerialOpen, NamesThatReachNoLineGiveNoPort) {
  SocketPair line;
  int closed = dup(line.lister);
  ASSERT_GE(closed, 0);
  close(closed);
  e2e::TempDir dir;
  const std::string file = (dir / "capture").string();
  std::FILE* open_file = std::fopen(file.c_str(), "w+b");
  ASSERT_NE(open_file, nullptr);
  // Besides paths that can't serve, these are numbers that must be refused as a whole: none at
  // all, letters, a negative one, an open descriptor with an x after it, and 99999999999, which
  // doesn't fit into 32 bits.
  const std::string names[] = {
      "/nonexistent-folder/ttyS0", "", "fd:", "fd:x", "fd:-1", "fd:" + std::to_string(line.lister) + "x",
      "fd:" + std::to_string(closed), "fd:99999999999",
      // A file is no line, even when its number was free for the program's own files.
      file, "fd:" + std::to_string(fileno(open_file)), dir.path().string(),
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ComVariable com(1, name);
    EXPECT_EQ(platform::OpenComPort(0), nullptr);
  }
  std::fclose(open_file);
}

TEST(SerialOpen, AFailureNamesTheLineAndTheSystemsError) {
  e2e::TempDir dir;
  const std::string file = (dir / "capture").string();
  std::FILE* open_file = std::fopen(file.c_str(), "w+b");
  ASSERT_NE(open_file, nullptr);
  SocketPair line;
  int closed = dup(line.lister);  // a number nothing else takes meanwhile
  ASSERT_GE(closed, 0);
  close(closed);
  // Pairs a line's name with the exact text reported for it.
  struct Case {
    std::string name;
    std::string error;
  };
  // The texts are the system's own for its error codes, except for regular files. Opening one
  // succeeds, so no system error exists for it and the port has a text of its own.
  const Case cases[] = {
      {"fd:" + std::to_string(closed), "Bad file descriptor"},
      {"fd:" + std::to_string(closed) + ",telnet", "Bad file descriptor"},
      {"/nonexistent-folder/ttyS0", "No such file or directory"},
      {"fd:x", "Invalid argument"},
      {"fd:", "Invalid argument"},
      {"fd:" + std::to_string(fileno(open_file)), "Not a device, socket or pipe"},
      {file, "Not a device, socket or pipe"},
      {dir.path().string(), "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComVariable com(2, c.name);
    // Made anew for each case, so that a text left by the case before can't pass for this one's.
    platform::LineOpenFailure failure;
    EXPECT_EQ(platform::OpenComPort(1, &failure), nullptr);
    // The name comes back as it was set, with the ,telnet ending where there is one.
    EXPECT_EQ(failure.name, c.name);
    EXPECT_EQ(failure.error, c.error);
  }
  std::fclose(open_file);
}

// The first variable names a path that doesn't exist and the fourth a working line, so a port that
// read another's variable would give the wrong result.
TEST(SerialOpen, EachPortReadsItsOwnVariableAndOnlyPortsZeroToThreeExist) {
  SocketPair line;
  ComVariable com1(1, "/nonexistent-folder/ttyS0");
  ComVariable com4(4, line.Name());
  ComVariable com5(5, line.Name());
  EXPECT_EQ(platform::OpenComPort(0), nullptr);
  EXPECT_NE(platform::OpenComPort(3), nullptr);
  // Port 4 would read the fifth variable, which names a line that works. A null result therefore
  // comes from the limit on the port number.
  EXPECT_EQ(platform::OpenComPort(4), nullptr);
  EXPECT_EQ(platform::OpenComPort(-1), nullptr);
}

// Keeps both sides open for the test. The port opens the slave side again by its path, and because
// terminal settings belong to the device, they can be watched through the descriptor held here.
struct Pty {
  int master = -1;
  int slave = -1;
  std::string name;
  Pty() {
    char buf[128];
    EXPECT_EQ(openpty(&master, &slave, buf, nullptr, nullptr), 0);
    name = buf;
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
};

TEST(SerialTty, PtyIsUsedInRawModeAndPutBackWhenClosed) {
  Pty pty;
  struct termios before;
  ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
  // The raw check below means something only if output translation was on at the start.
  ASSERT_NE(before.c_oflag & OPOST, 0u) << "a new pty translates LF to CR LF";
  ComVariable com(1, pty.name);
  auto port = platform::OpenComPort(0);
  ASSERT_NE(port, nullptr);

  struct termios raw;
  ASSERT_EQ(tcgetattr(pty.slave, &raw), 0);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  // With ICANON on, input is held back until a line end; with ISIG, Ctrl-C becomes a signal
  // instead of a byte; with ECHO, what the caller types is sent back to it.
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);

  port->Send('\n');
  port->Send('A');
  // With output translation still on, this would read CR LF before the A.
  EXPECT_EQ(ReadBytes(pty.master, 2), "\nA");

  WriteAll(pty.master, "\x03");  // no line end: only a raw line hands it over
  ASSERT_TRUE(Readable(pty.slave, kPatienceMs));
  EXPECT_TRUE(port->StopRequested());

  // Closing the port is what puts the settings back, so it has to happen before they are read
  // again.
  port.reset();
  struct termios after;
  ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

// A pseudo-terminal has no carrier signal to ask for, so the port has to tell from the device
// itself whether the other side is there.
TEST(SerialTty, PtyWithoutModemLinesHasCarrierUntilItsOtherSideCloses) {
  Pty pty;
  ComVariable com(1, pty.name);
  auto port = platform::OpenComPort(0);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->StatusWord(), 0x60B0);
  close(pty.master);
  // The destructor would otherwise close the same number again.
  pty.master = -1;
  EXPECT_EQ(port->StatusWord(), 0x6030);
}

// Sets VANTRIX_LINE_TIMEOUT (seconds) for one test.
class LineTimeout {
 public:
  // Created before the port is opened in the tests that need it, so the limit is in place for the
  // port's whole life.
  explicit LineTimeout(const char* seconds) { setenv("VANTRIX_LINE_TIMEOUT", seconds, 1); }
  ~LineTimeout() { unsetenv("VANTRIX_LINE_TIMEOUT"); }
};

// Fills the line until it takes no more: the caller reads nothing from now on.
void FillUp(int fd) {
  // Large blocks fill most of the buffer quickly, then single bytes take the room too small for a
  // block. MSG_DONTWAIT applies to the one call and leaves the descriptor's flags alone, which a
  // test below compares. Since send works on sockets only, a pipe has to be filled in another way.
  const std::string block(4096, 'z');
  while (send(fd, block.data(), block.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
  }
  while (send(fd, block.data(), 1, MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
  }
}

TEST(SerialDescriptor, TypeAheadFromBeforeTheLineWasOpenedIsDropped) {
  struct Case {
    const char* suffix;
    std::string typed;
    std::string answer;  // what the caller gets back for it
  };
  // The first literal is split because a hex escape takes in all hex digits that follow it, so
  // \x1b and abc written together would be one escape. In the second case FF F4 is telnet's
  // interrupt, which must not count as a stop here either.
  const Case cases[] = {
      {"", "\x03\x1b" "abc", ""},
      {",telnet", "\x03\xff\xf4", ""},
      {",telnet", "\xff\xfd\x06\x18", "\xff\xfb\x06"},  // a timing mark is still answered
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.typed));
    SocketPair line;
    // Written before the port exists, which makes this type-ahead. In the other tests the caller
    // sends after the port has been opened.
    WriteAll(line.caller, c.typed);
    ComVariable com(1, line.Name() + c.suffix);
    auto port = platform::OpenComPort(0);
    ASSERT_NE(port, nullptr);
    EXPECT_FALSE(port->StopRequested());
    EXPECT_EQ(ReadBytes(line.caller, c.answer.size()), c.answer);
    // The same key after the opening must stop, which shows that opening drops what was waiting
    // and doesn't make the port deaf.
    WriteAll(line.caller, "\x03");
    ASSERT_TRUE(Readable(line.lister, kPatienceMs));
    EXPECT_TRUE(port->StopRequested()) << "what comes after the start counts";
  }
}

// A telnet line: what the caller's client sends, in the pieces the lister reads it in.
struct TelnetCase {
  const char* name;
  // Each piece is sent by itself and followed by a StopRequested call, so the port has to remember
  // where in a command it stopped reading.
  std::vector<std::string> reads;
  bool stop;
  std::string answer;
};

// FF starts a command: F4 is interrupt, F5 abort output, FD DO, FC WONT, FB WILL, FE DONT, and FA
// to F0 enclose a sub-negotiation. A DO is answered with WONT for the same option, so FF FD 01
// gives FF FC 01, and a WILL with DONT. Only the timing mark, option 06, is agreed to. In the
// split sub-negotiation, 03 and 1B are contents and FF FF is an escaped byte, so nothing stops
// before FF F0 ends it.
const TelnetCase kTelnetCases[] = {
    {"interrupt process", {"\xff\xf4"}, true, ""},
    {"abort output", {"\xff\xf5"}, true, ""},
    {"timing mark", {"\xff\xfd\x06"}, false, "\xff\xfb\x06"},
    {"Ctrl-C of a telnet client", {"\xff\xf4\xff\xfd\x06"}, true, "\xff\xfb\x06"},
    {"DO of other options is refused", {"\xff\xfd\x01\xff\xfd\x03\xff\xfd\x18"}, false,
     "\xff\xfc\x01\xff\xfc\x03\xff\xfc\x18"},
    {"WILL is refused", {"\xff\xfb\x1b\xff\xfb\x03"}, false, "\xff\xfe\x1b\xff\xfe\x03"},
    {"WONT and DONT need no answer", {"\xff\xfc\x03\xff\xfe\x18"}, false, ""},
    {"IAC IAC is a data byte FF", {"a\xff\xff" "b"}, false, ""},
    {"sub-negotiation with stop bytes inside", {"\xff\xfa\x18\x00\x03\x1b\x0b\xff\xff\x18\xff\xf0" "ok"}, false, ""},
    {"other commands are dropped", {"\xff\xf1\xff\xf2\xff\xf3\xff\xf6\xff\xf9"}, false, ""},
    {"IP split across reads", {"x\xff", "\xf4"}, true, ""},
    {"timing mark split across reads", {"\xff", "\xfd", "\x06"}, false, "\xff\xfb\x06"},
    {"option byte 03 in a read of its own", {"\xff\xfb", "\x03"}, false, "\xff\xfe\x03"},
    {"sub-negotiation split across reads", {"\xff\xfa\x18", "\x03\xff", "\xff\x1b", "\xff", "\xf0"}, false, ""},
    {"IAC IAC split across reads", {"\xff", "\xff"}, false, ""},
    {"Ctrl-C in data", {"ab\x03"}, true, ""},
    {"Ctrl-K in data", {"\x0b"}, true, ""},
    {"Ctrl-X in data", {"\x18"}, true, ""},
    {"Esc in data after a command", {"\xff\xf1\x1b"}, true, ""},
    {"stop after a sub-negotiation", {"\xff\xfa\x01\xff\xf0\x03"}, true, ""},
};

TEST(SerialTelnet, CommandsAreTheProtocolsAndOnlyIpAoAndStopBytesStop) {
  for (const TelnetCase& c : kTelnetCases) {
    SCOPED_TRACE(c.name);
    SocketPair line;
    ComVariable com(1, line.Name() + ",telnet");
    auto port = platform::OpenComPort(0);
    ASSERT_NE(port, nullptr);
    bool stop = false;
    for (const std::string& piece : c.reads) {
      WriteAll(line.caller, piece);
      ASSERT_TRUE(Readable(line.lister, kPatienceMs));
      // The port is asked before the earlier result is looked at. The other way round, a stop
      // already found would skip the call and leave the next piece unread and unanswered.
      stop = port->StopRequested() || stop;
    }
    EXPECT_EQ(stop, c.stop);
    EXPECT_EQ(ReadBytes(line.caller, c.answer.size()), c.answer);
    // Catches a second answer, or an answer to a command that must not get one.
    EXPECT_FALSE(Readable(line.caller, 0)) << "nothing beyond the answers";
    EXPECT_EQ(port->StatusWord(), 0x60B0);
  }
}

TEST(SerialTelnet, FFIsDoubledOnlyOnATelnetLine) {
  struct Case {
    const char* suffix;
    std::string expected;
  };
  // The lengths are given because the strings contain a zero byte, at which a plain literal would
  // end.
  const Case cases[] = {{",telnet", std::string("A\xff\xff\x00\xfe", 5)}, {"", std::string("A\xff\x00\xfe", 4)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suffix);
    SocketPair line;
    ComVariable com(1, line.Name() + c.suffix);
    auto port = platform::OpenComPort(0);
    ASSERT_NE(port, nullptr);
    // FF would start a command at the caller's telnet client, so a telnet line sends it twice. The
    // bytes 00 and FE pass unchanged on both kinds of line.
    for (uint8_t b : {0x41, 0xFF, 0x00, 0xFE}) port->Send(b);
    EXPECT_EQ(ReadBytes(line.caller, c.expected.size()), c.expected);
    EXPECT_FALSE(Readable(line.caller, 0));
  }
}

// None of these bytes is one of the four stop keys, so without telnet the interrupt and abort
// commands mean nothing and the timing mark gets no reply.
TEST(SerialTelnet, APlainDescriptorTakesTelnetBytesAsTheyAre) {
  SocketPair line;
  ComVariable com(1, line.Name());
  auto port = platform::OpenComPort(0);
  ASSERT_NE(port, nullptr);
  WriteAll(line.caller, "\xff\xf4\xff\xfd\x06\xff\xf5");
  ASSERT_TRUE(Readable(line.lister, kPatienceMs));
  EXPECT_FALSE(port->StopRequested());
  EXPECT_FALSE(Readable(line.caller, 0)) << "no answer";
}

TEST(SerialDescriptor, ALineThatTakesNothingIsLostAfterTheTimeLimit) {
  struct Case {
    const char* name;
    bool socket;
  };
  for (const Case& c : {Case{"socket", true}, Case{"pipe", false}}) {
    SCOPED_TRACE(c.name);
    // One second keeps the test short, because Send really does wait for the limit in both cases.
    LineTimeout limit("1");
    SocketPair pair;
    int p[2] = {-1, -1};
    ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
    const int fd = c.socket ? pair.lister : p[1];
    if (c.socket) {
      FillUp(fd);
    } else {
      // Filled through a second description of the pipe, so the line's own stays blocking.
      int writer = open(("/proc/self/fd/" + std::to_string(p[1])).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(writer, 0);
      // A pipe takes a block of 4096 bytes whole or not at all on Linux, so single bytes follow to
      // use up what room is left.
      const std::string block(4096, 'z');
      while (write(writer, block.data(), block.size()) > 0) {
      }
      while (write(writer, "z", 1) > 0) {
      }
      close(writer);
    }
    // Read after the line has been filled and before the port is opened, so a difference at the
    // end can only come from the port.
    const int flags = fcntl(fd, F_GETFL);
    ComVariable com(1, "fd:" + std::to_string(fd));
    auto port = platform::OpenComPort(0);
    ASSERT_NE(port, nullptr);
    int waits = 0;
    port->SetWaitHook([&waits] { ++waits; });
    // Opening a full line is not a failure: the port counts as lost only when a Send has waited in
    // vain.
    EXPECT_FALSE(port->Lost());
    port->Send('x');  // returns once the time limit has passed
    EXPECT_TRUE(port->Lost());
    EXPECT_GT(waits, 0) << "the wait hook ran while the line took nothing";
    EXPECT_EQ(port->StatusWord(), 0x6030);
    port->Send('y');  // lost: at once, nothing sent
    // The blocking mode belongs to the open description, which other processes may share. Were it
    // left changed, their reads and writes would behave differently too.
    EXPECT_EQ(fcntl(fd, F_GETFL), flags) << "the descriptor's blocking mode is the BBS's";
    // Gives up the port before its descriptor is closed in the pipe case.
    port.reset();
    close(p[0]);
    close(p[1]);
  }
}

TEST(SerialDescriptor, ACallersStopEndsTheWaitForALineThatTakesNothing) {
  struct Case {
    const char* suffix;
    std::string stop;
  };
  // Covers plain and telnet stops. The third case is what a telnet client sends for Ctrl-C: an
  // interrupt followed by a request for a timing mark.
  const Case cases[] = {{"", "\x03"}, {"", "\x1b"}, {",telnet", "\xff\xf4\xff\xfd\x06"}, {",telnet", "\xff\xf5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stop));
    LineTimeout limit("20");  // far beyond this test's run: only the stop ends the wait
    SocketPair line;
    FillUp(line.lister);
    ComVariable com(1, line.Name() + c.suffix);
    auto port = platform::OpenComPort(0);
    ASSERT_NE(port, nullptr);
    int waits = 0;
    // The caller presses its stop key while the lister waits for room on the line.
    port->SetWaitHook([&] {
      // The stop is sent on the first call only, since the hook may run many times during one
      // wait. The caller can write although the line is full, because each direction of the socket
      // has its own buffer.
      if (waits++ == 0) WriteAll(line.caller, c.stop);
    });
    port->Send('x');
    port->Send('y');  // a stop is pending: not waited for either
    EXPECT_GT(waits, 0);
    // The wait ended because of the stop and not the time limit, so the line is still good and
    // keeps its carrier.
    EXPECT_FALSE(port->Lost());
    // The stop was read inside Send, while it waited for room. It has to be kept until
    // StopRequested is called, or the caller's key would be lost.
    EXPECT_TRUE(port->StopRequested());
    EXPECT_FALSE(port->StopRequested()) << "reported once";
    EXPECT_EQ(port->StatusWord(), 0x60B0);
  }
}

}  // namespace
