// The plain ANSI terminal backend: changed cells drawn with cursor positioning and SGR colours at
// the frame rate, the tty in raw mode while the program has it, typed bytes decoded to DOS keys.
#include "platform/ansi_terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/terminal.h"

namespace platform {
namespace {

constexpr int kEscDelayMs = 25;
constexpr int64_t kPollIntervalMs = 2;
constexpr int kResizeCheckMs = 200;  // how often a key wait looks at the terminal's size
constexpr uint8_t kNoticeAttr = 0x4F;

// PC colour number (0-7) to ANSI colour number.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Scan codes of the PC keys, by the VT220 number of "ESC [ n ~".
int TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return 71;  // Home
    case 2:
      return 82;  // Insert
    case 3:
      return 83;  // Delete
    case 4:
    case 8:
      return 79;  // End
    case 5:
      return 73;  // Page Up
    case 6:
      return 81;  // Page Down
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return 59 + (n - 11);  // F1-F5
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return 64 + (n - 17);  // F6-F10
    case 23:
      return 133;  // F11
    case 24:
      return 134;  // F12
    default:
      return -1;
  }
}

// Scan codes by the last letter of "ESC [ ... x" or "ESC O x".
int LetterKey(char c) {
  switch (c) {
    case 'A':
      return 72;
    case 'B':
      return 80;
    case 'C':
      return 77;
    case 'D':
      return 75;
    case 'E':
      return 76;  // keypad 5
    case 'H':
      return 71;
    case 'F':
      return 79;
    case 'Z':
      return 15;  // Shift-Tab
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return 59 + (c - 'P');  // F1-F4
    default:
      return -1;
  }
}

std::string Cup(int row, int col) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H"; }

std::string Sgr(uint8_t attr) {
  std::string s = "\x1b[0;";
  if (attr & 0x08) s += "1;";
  if (attr & 0x80) s += "5;";
  s += "3" + std::to_string(kAnsiColour[attr & 7]) + ";4" + std::to_string(kAnsiColour[(attr >> 4) & 7]) + "m";
  return s;
}

class AnsiTerminal : public Terminal {
 public:
  explicit AnsiTerminal(const Console& console);
  ~AnsiTerminal() override { Restore(); }
  void Present() override;
  void Restore() override;
  void Suspend() override;
  void Resume() override;
  bool KeyWaiting() override;
  int ReadKey() override;

 private:
  bool TakeTty();
  void GiveTtyBack();
  std::string RestoreBytes() const;
  void Write(const std::string& bytes) const;
  bool SizeChanged() const;
  // Reads what has come, waiting up to timeout_ms (-1: no limit) for the first byte; false when
  // nothing came.
  bool ReadInput(int timeout_ms);

  termios raw_{};
  termios shell_{};
  int shown_[Screen::kRows][Screen::kCols];  // ch | attr << 8, -1 unknown
  int lines_ = -1, cols_ = -1;
  int cursor_shown_ = -1;
  bool suspended_ = false;
  bool ended_ = false;
  int pending_ = -1;  // a key that KeyWaiting found
  int64_t last_poll_ms_ = INT64_MIN / 2;
  AnsiKeys keys_;
};

AnsiTerminal::AnsiTerminal(const Console& console) : Terminal(console) {
  for (auto& row : shown_) std::fill(std::begin(row), std::end(row), -1);
  if (tcgetattr(0, &shell_) != 0) return;
  SaveTtyModes(0);
  raw_ = shell_;
  raw_.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;
  if (!TakeTty()) return;
  open_ = true;
  Present();
}

bool AnsiTerminal::TakeTty() { return tcsetattr(0, TCSADRAIN, &raw_) == 0; }

void AnsiTerminal::GiveTtyBack() { tcsetattr(0, TCSADRAIN, &shell_); }

std::string AnsiTerminal::RestoreBytes() const {
  return std::string("\x1b[0m") + Cup(lines_ > 0 ? lines_ : Screen::kRows, 1) + "\x1b[?25h\r\n";
}

void AnsiTerminal::Write(const std::string& bytes) const {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(1, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

bool AnsiTerminal::SizeChanged() const {
  struct winsize ws {};
  int lines = Screen::kRows, cols = Screen::kCols;
  if (ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    lines = ws.ws_row;
    cols = ws.ws_col;
  }
  return lines != lines_ || cols != cols_;
}

void AnsiTerminal::Present() {
  if (!open_ || suspended_) return;
  std::unique_lock<std::timed_mutex> drawing(DrawLock());
  FrameShown();
  std::string out;
  struct winsize ws {};
  int lines = Screen::kRows, cols = Screen::kCols;
  if (ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    lines = ws.ws_row;
    cols = ws.ws_col;
  }
  const bool small = lines < Screen::kRows || cols < Screen::kCols;
  if (lines != lines_ || cols != cols_) {
    lines_ = lines;
    cols_ = cols;
    for (auto& row : shown_) std::fill(std::begin(row), std::end(row), -1);
    cursor_shown_ = -1;
    out += "\x1b[0m\x1b[H\x1b[2J";
    Taken("\x18" + RestoreBytes());  // CAN ends an escape sequence cut short by the signal
    if (small) {
      char text[64];
      std::snprintf(text, sizeof text, "Terminal is %dx%d; 80x25 needed", cols, lines);
      std::string notice(text);
      notice.resize(static_cast<size_t>(cols), ' ');
      out += Cup(lines, 1) + Sgr(kNoticeAttr) + notice;
    }
  }
  // A small terminal shows the top left of the screen above the notice line.
  const int rows = std::min(Screen::kRows, small ? lines - 1 : Screen::kRows);
  const int width = std::min(Screen::kCols, cols);
  int attr = -1;
  for (int r = 0; r < rows; ++r) {
    int next_col = -1;  // where the terminal's cursor is after the last cell drawn on this row
    for (int c = 0; c < width; ++c) {
      const Cell& cell = console_.screen().At(c, r);
      const int value = cell.ch | cell.attr << 8;
      if (shown_[r][c] == value) continue;
      if (c != next_col) out += Cup(r + 1, c + 1);
      if (cell.attr != attr) {
        attr = cell.attr;
        out += Sgr(cell.attr);
      }
      // A glyph in the colour of its background is drawn as the blank it looks like.
      AppendUtf8(out, (cell.attr & 0x0F) == ((cell.attr >> 4) & 7) ? U' ' : Cp437ToUnicode(cell.ch));
      shown_[r][c] = value;
      next_col = c + 1;
    }
  }
  const int x = console_.cursor_x() - 1, y = console_.cursor_y() - 1;
  const bool show = console_.cursor_visible() && x >= 0 && x < width && y >= 0 && y < rows;
  if (show) out += Cup(y + 1, x + 1);
  if (cursor_shown_ != (show ? 1 : 0)) {
    cursor_shown_ = show ? 1 : 0;
    out += show ? "\x1b[?25h" : "\x1b[?25l";
  }
  if (!out.empty()) Write(out);
}

void AnsiTerminal::Restore() {
  if (!open_) return;
  std::unique_lock<std::timed_mutex> drawing(DrawLock());
  open_ = false;
  GivenBack();
  if (!suspended_) {
    Write(RestoreBytes());
    GiveTtyBack();
  }
}

void AnsiTerminal::Suspend() {
  if (!open_ || suspended_) return;
  std::unique_lock<std::timed_mutex> drawing(DrawLock());
  GivenBack();
  Write("\x1b[0m\x1b[H\x1b[2J\x1b[?25h");
  GiveTtyBack();
  suspended_ = true;
}

void AnsiTerminal::Resume() {
  if (!open_ || !suspended_) return;
  {
    std::unique_lock<std::timed_mutex> drawing(DrawLock());
    suspended_ = false;
    TakeTty();
    lines_ = cols_ = -1;  // the child may have left anything on the screen
  }
  Present();
}

bool AnsiTerminal::ReadInput(int timeout_ms) {
  if (ended_) return false;
  struct pollfd p {0, POLLIN, 0};
  int r = poll(&p, 1, timeout_ms);
  if (r <= 0) return false;
  char buffer[256];
  ssize_t n = read(0, buffer, sizeof buffer);
  if (n > 0) {
    keys_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
    return true;
  }
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) ended_ = true;  // the terminal is gone
  return false;
}

bool AnsiTerminal::KeyWaiting() {
  if (pending_ >= 0) return true;
  if (!open_ || suspended_) return false;
  // A caller may poll once per record: the terminal is asked at most every few milliseconds.
  const int64_t now = CoarseMilliseconds();
  if (now - last_poll_ms_ < kPollIntervalMs) return false;
  last_poll_ms_ = now;
  ReadInput(0);
  if (!keys_.Next(&pending_)) {
    if (!keys_.Waiting()) return false;
    bool more = ReadInput(kEscDelayMs);
    if (!keys_.Next(&pending_, !more)) return false;
  }
  return true;
}

int AnsiTerminal::ReadKey() {
  if (pending_ >= 0) {
    int key = pending_;
    pending_ = -1;
    return key;
  }
  int key = -1;
  for (;;) {
    if (!open_ || suspended_) return -1;
    if (keys_.Next(&key)) return key;
    if (ended_) return keys_.Next(&key, true) ? key : -1;
    if (keys_.Waiting()) {
      if (!ReadInput(kEscDelayMs) && keys_.Next(&key, true)) return key;
      continue;
    }
    if (!ReadInput(kResizeCheckMs) && SizeChanged()) Present();
  }
}

}  // namespace

std::unique_ptr<Terminal> OpenAnsiTerminal(const Console& console) {
  std::unique_ptr<Terminal> t(new AnsiTerminal(console));
  if (!t->open()) return nullptr;
  return t;
}

void AnsiKeys::Feed(std::string_view bytes) { bytes_.append(bytes); }

bool AnsiKeys::Next(int* key, bool no_more) {
  while (keys_.empty() && !bytes_.empty())
    if (!Decode(no_more)) break;
  if (keys_.empty()) return false;
  *key = keys_.front();
  keys_.pop_front();
  return true;
}

bool AnsiKeys::Decode(bool no_more) {
  const auto b = static_cast<unsigned char>(bytes_[0]);
  auto extended = [this](int scan) {
    keys_.push_back(0);
    keys_.push_back(scan);
  };
  auto lone_escape = [this] {
    keys_.push_back(27);
    bytes_.erase(0, 1);
  };
  if (b == 0x1B) {
    if (bytes_.size() < 2) {
      if (!no_more) return false;
      lone_escape();
      return true;
    }
    const char kind = bytes_[1];
    if (kind == '[') {
      // "ESC [ [ A" to "ESC [ [ E": F1 to F5 of the Linux console.
      if (bytes_.size() >= 3 && bytes_[2] == '[') {
        if (bytes_.size() < 4) {
          if (!no_more) return false;
          lone_escape();
          return true;
        }
        if (bytes_[3] >= 'A' && bytes_[3] <= 'E') extended(59 + (bytes_[3] - 'A'));
        bytes_.erase(0, 4);
        return true;
      }
      // Parameters, then a final byte from 40h to 7Eh.
      size_t end = 2;
      while (end < bytes_.size() && end < 16 && !(bytes_[end] >= 0x40 && bytes_[end] <= 0x7E)) ++end;
      if (end >= bytes_.size() || end >= 16) {
        if (end < 16 && !no_more) return false;
        lone_escape();  // not a sequence after all: its bytes are keys
        return true;
      }
      const char final_byte = bytes_[end];
      int scan = -1;
      if (final_byte == '~') {
        scan = TildeKey(std::atoi(bytes_.c_str() + 2));
      } else if (final_byte != 'P' && final_byte != 'Q' && final_byte != 'R' && final_byte != 'S') {
        scan = LetterKey(final_byte);  // modifiers ("1;5A") are not told apart
      } else if (end > 2) {
        scan = LetterKey(final_byte);  // "ESC [ 1 ; 2 P": a function key with a modifier
      }
      if (scan >= 0) extended(scan);
      bytes_.erase(0, end + 1);
      return true;
    }
    if (kind == 'O') {
      if (bytes_.size() < 3) {
        if (!no_more) return false;
        lone_escape();
        return true;
      }
      const char final_byte = bytes_[2];
      if (final_byte == 'M') {
        keys_.push_back(13);  // Enter of the keypad
      } else if (int scan = LetterKey(final_byte); scan >= 0) {
        extended(scan);
      }
      bytes_.erase(0, 3);
      return true;
    }
    lone_escape();  // Esc and then a key of its own
    return true;
  }
  if (b == 0) {
    extended(3);  // Ctrl-@ is an extended key on the PC
    bytes_.erase(0, 1);
    return true;
  }
  if (b == 0x7F) {
    keys_.push_back(8);
    bytes_.erase(0, 1);
    return true;
  }
  if (b < 0x80) {
    keys_.push_back(b);
    bytes_.erase(0, 1);
    return true;
  }
  // UTF-8: a lead byte and its continuation bytes.
  size_t length = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  if (length == 0 || b >= 0xF8) {
    bytes_.erase(0, 1);  // not a lead byte
    return true;
  }
  size_t have = 1;
  while (have < length && have < bytes_.size() && (static_cast<unsigned char>(bytes_[have]) & 0xC0) == 0x80) ++have;
  if (have < length) {
    if (have == bytes_.size() && !no_more) return false;
    bytes_.erase(0, have);  // cut short
    return true;
  }
  char32_t c = b & (0xFF >> (length + 1));
  for (size_t i = 1; i < length; ++i) c = c << 6 | (static_cast<unsigned char>(bytes_[i]) & 0x3F);
  bytes_.erase(0, length);
  if (int byte = Cp437FromUnicode(c); byte >= 0) keys_.push_back(byte);
  return true;
}

}  // namespace platform
