// The terminal backends' shared part (frame pacing, the way back on every way out) and the ncursesw
// backend: cells as CP437 glyphs in UTF-8 with PC colours, DOS key codes, frame-rate limited redraws
// of changed cells.
#include "platform/terminal.h"

#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <iterator>
#include <optional>
#include <string>

#include "platform/ansi_terminal.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/signals.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace platform {

// Whether ncurses knows the terminal type and can address the cursor on it (defined at the end).
bool CursesCanDraw(const char* term);

namespace {

// Milliseconds, on the coarse clock: both are read for every record of a pass.
constexpr int64_t kFrameIntervalMs = 33;
constexpr int64_t kPollIntervalMs = 2;
constexpr uint8_t kNoticeAttr = 0x4F;

enum ColourMode { kMono = 0, kColours8, kColours16 };

// PC colour number (0-7) to curses colour, and back (the mapping is its own inverse).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// What a fatal signal writes to give the terminal back, kept where its handler can reach it.
volatile sig_atomic_t g_tty_taken = 0;
char g_restore_bytes[512];
size_t g_restore_length = 0;
termios g_shell_modes;
int g_modes_fd = -1;  // the terminal whose modes are saved, -1 when none
Terminal* g_terminal = nullptr;
std::terminate_handler g_previous_terminate = nullptr;

extern "C" void RestoreTerminalNow() {
  if (!g_tty_taken) return;
  g_tty_taken = 0;
  ssize_t ignored = write(1, g_restore_bytes, g_restore_length);
  (void)ignored;
  if (g_modes_fd >= 0) tcsetattr(g_modes_fd, TCSADRAIN, &g_shell_modes);
}

[[noreturn]] void RestoreOnTerminate() {
  if (g_terminal) g_terminal->Restore();
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

bool Utf8Codeset() {
  std::string cs = nl_langinfo(CODESET);
  for (char& c : cs) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return cs == "UTF-8" || cs == "UTF8";
}

// The glyphs need a UTF-8 locale; without one in the environment, C.UTF-8 is taken.
void UseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  if (Utf8Codeset()) return;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
    if (std::setlocale(LC_CTYPE, name) && Utf8Codeset()) return;
}

wchar_t Glyph(uint8_t byte) {
  static const auto table = [] {
    std::array<wchar_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
      auto c = static_cast<wchar_t>(Cp437ToUnicode(static_cast<uint8_t>(b)));
      t[b] = wcwidth(c) == 1 ? c : L'?';
    }
    return t;
  }();
  return table[byte];
}

// Colour pairs with only 64 available: light grey on black is pair 0 (ncurses sends it as 37;40),
// which frees the slot that white-on-white would otherwise need beyond 63.
short Pair8(int fg, int bg) {
  if (fg == 7 && bg == 0) return 0;
  int pair = bg * 8 + fg + 1;
  return static_cast<short>(pair == 64 ? 8 : pair);
}

short Pair16(int fg, int bg) { return static_cast<short>(bg * 16 + fg + 1); }

int SetUpColours() {
  if (!has_colors() || start_color() != OK || COLORS < 8) return kMono;
  if (COLORS >= 16 && COLOR_PAIRS > 128) {
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 16; ++fg)
        init_pair(Pair16(fg, bg), static_cast<short>(kCursesColour[fg & 7] + (fg & 8)), kCursesColour[bg]);
    return kColours16;
  }
  if (COLOR_PAIRS < 64) return kMono;
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 8; ++fg)
      if (short pair = Pair8(fg, bg)) init_pair(pair, kCursesColour[fg], kCursesColour[bg]);
  return kColours8;
}

std::string Capability(const char* name) {
  char* s = tigetstr(name);
  if (!s || s == reinterpret_cast<char*>(-1)) return {};
  std::string out;
  // Padding ("$<5>") is for slow terminals; the signal path writes the bytes as they are.
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// Sequences of common terminals that the terminal type may not name (TERM set to another type than
// the terminal emulates, as with xterm-256color inside tmux); added only where they mean nothing yet.
void DefineCommonKeys() {
  static const struct {
    const char* sequence;
    int key;
  } kKeys[] = {
      {"\x1b[1~", KEY_HOME},    {"\x1b[7~", KEY_HOME},    {"\x1b[H", KEY_HOME},     {"\x1bOH", KEY_HOME},
      {"\x1b[4~", KEY_END},     {"\x1b[8~", KEY_END},     {"\x1b[F", KEY_END},      {"\x1bOF", KEY_END},
      {"\x1b[A", KEY_UP},       {"\x1bOA", KEY_UP},       {"\x1b[B", KEY_DOWN},     {"\x1bOB", KEY_DOWN},
      {"\x1b[C", KEY_RIGHT},    {"\x1bOC", KEY_RIGHT},    {"\x1b[D", KEY_LEFT},     {"\x1bOD", KEY_LEFT},
      {"\x1b[2~", KEY_IC},      {"\x1b[3~", KEY_DC},      {"\x1b[5~", KEY_PPAGE},   {"\x1b[6~", KEY_NPAGE},
      {"\x1bOP", KEY_F(1)},     {"\x1bOQ", KEY_F(2)},     {"\x1bOR", KEY_F(3)},     {"\x1bOS", KEY_F(4)},
      {"\x1b[[A", KEY_F(1)},    {"\x1b[[B", KEY_F(2)},    {"\x1b[[C", KEY_F(3)},    {"\x1b[[D", KEY_F(4)},
      {"\x1b[[E", KEY_F(5)},    {"\x1b[11~", KEY_F(1)},   {"\x1b[12~", KEY_F(2)},   {"\x1b[13~", KEY_F(3)},
      {"\x1b[14~", KEY_F(4)},   {"\x1b[15~", KEY_F(5)},   {"\x1b[17~", KEY_F(6)},   {"\x1b[18~", KEY_F(7)},
      {"\x1b[19~", KEY_F(8)},   {"\x1b[20~", KEY_F(9)},   {"\x1b[21~", KEY_F(10)},  {"\x1b[23~", KEY_F(11)},
      {"\x1b[24~", KEY_F(12)},  {"\x1b[Z", KEY_BTAB},
  };
  for (const auto& k : kKeys)
    if (key_defined(k.sequence) == 0) define_key(k.sequence, k.key);
}

// DOS scan codes of the extended keys.
int ScanCode(int key) {
  switch (key) {
    case KEY_HOME:
    case KEY_A1:
      return 71;
    case KEY_UP:
      return 72;
    case KEY_PPAGE:
    case KEY_A3:
      return 73;
    case KEY_LEFT:
      return 75;
    case KEY_B2:
      return 76;
    case KEY_RIGHT:
      return 77;
    case KEY_END:
    case KEY_C1:
      return 79;
    case KEY_DOWN:
      return 80;
    case KEY_NPAGE:
    case KEY_C3:
      return 81;
    case KEY_IC:
      return 82;
    case KEY_DC:
      return 83;
    case KEY_BTAB:
      return 15;
    case KEY_F(11):
      return 133;
    case KEY_F(12):
      return 134;
    default:
      if (key >= KEY_F(1) && key <= KEY_F(10)) return 59 + (key - KEY_F(1));
      return -1;
  }
}

class CursesTerminal : public Terminal {
 public:
  explicit CursesTerminal(const Console& console);
  ~CursesTerminal() override { Restore(); }
  void Present() override;
  void Restore() override;
  void Suspend() override;
  void Resume() override;
  bool KeyWaiting() override;
  int ReadKey() override;

 private:
  bool Fetch(bool wait);
  void Redraw();
  void DrawCell(int row, int col, uint8_t ch, uint8_t attr);
  void DrawNotice(int row, int width);
  void UpdateRestoreSequence();

  int shown_[Screen::kRows][Screen::kCols];  // what the terminal shows: ch | attr << 8, -1 unknown
  int lines_ = -1, cols_ = -1;               // the terminal size of the last frame
  int cursor_shown_ = -1;                    // curs_set state: -1 unknown, 0 hidden, 1 normal
  bool suspended_ = false;
  bool ended_ = false;  // input has ended
  int colour_mode_ = 0;
  int pending_[2] = {};
  int pending_count_ = 0;
  int64_t last_poll_ms_ = INT64_MIN / 2;
};

CursesTerminal::CursesTerminal(const Console& console) : Terminal(console) {
  for (auto& row : shown_) std::fill(std::begin(row), std::end(row), -1);
  UseUtf8Locale();
  SaveTtyModes(1);
  SaveLibrarySignals();
  std::fflush(stdout);
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (!screen) return;
  set_term(screen);
  if (!std::getenv("ESCDELAY")) set_escdelay(25);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  DefineCommonKeys();
  colour_mode_ = SetUpColours();
  short blank = colour_mode_ == kColours16 ? Pair16(7, 0) : 0;
  wbkgdset(stdscr, ' ' | COLOR_PAIR(blank));
  open_ = true;
  Present();
}

void CursesTerminal::UpdateRestoreSequence() {
  std::string seq = "\x18";  // CAN ends an escape sequence cut short by the signal
  seq += Capability("sgr0");
  if (lines_ > 0) {
    std::string cup = Capability("cup");
    if (!cup.empty()) seq += tiparm(cup.c_str(), lines_ - 1, 0);
  }
  seq += Capability("cnorm");
  seq += Capability("rmkx");
  seq += Capability("rmcup");
  seq += "\r\n";
  if (open_ && !suspended_) Taken(seq);
}

void CursesTerminal::DrawCell(int row, int col, uint8_t ch, uint8_t attr) {
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 7;
  // A glyph in the colour of its background is drawn as the blank it looks like.
  wchar_t text[2] = {fg == bg ? L' ' : Glyph(ch), L'\0'};
  attr_t a = (attr & 0x80) ? A_BLINK : A_NORMAL;
  short pair = 0;
  switch (colour_mode_) {
    case kColours16:
      pair = Pair16(fg, bg);
      break;
    case kColours8:
      pair = Pair8(fg & 7, bg);
      if (fg & 8) a |= A_BOLD;
      break;
    default:
      if (fg & 8) a |= A_BOLD;
      if (bg != 0) a |= A_REVERSE;
      break;
  }
  cchar_t cell;
  setcchar(&cell, text, a, pair, nullptr);
  mvwadd_wchnstr(stdscr, row, col, &cell, 1);
}

void CursesTerminal::DrawNotice(int row, int width) {
  char text[64];
  std::snprintf(text, sizeof text, "Terminal is %dx%d; 80x25 needed", cols_, lines_);
  size_t length = std::strlen(text);
  for (int c = 0; c < width; ++c)
    DrawCell(row, c, static_cast<size_t>(c) < length ? static_cast<uint8_t>(text[c]) : ' ', kNoticeAttr);
}

void CursesTerminal::Redraw() {
  werase(stdscr);
  clearok(curscr, TRUE);
  for (auto& row : shown_) std::fill(std::begin(row), std::end(row), -1);
  cursor_shown_ = -1;
}

void CursesTerminal::Present() {
  if (!open_ || suspended_) return;
  std::unique_lock<std::timed_mutex> drawing(DrawLock());
  FrameShown();
  int lines, cols;
  getmaxyx(stdscr, lines, cols);
  bool small = lines < Screen::kRows || cols < Screen::kCols;
  if (lines != lines_ || cols != cols_) {
    lines_ = lines;
    cols_ = cols;
    Redraw();
    UpdateRestoreSequence();
    if (small && lines > 0) DrawNotice(lines - 1, cols);
  }
  // A small terminal shows the top left of the screen above the notice line.
  int rows = std::min(Screen::kRows, small ? lines - 1 : Screen::kRows);
  int width = std::min(Screen::kCols, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < width; ++c) {
      const Cell& cell = console_.screen().At(c, r);
      int value = cell.ch | cell.attr << 8;
      if (shown_[r][c] == value) continue;
      DrawCell(r, c, cell.ch, cell.attr);
      shown_[r][c] = value;
    }
  int x = console_.cursor_x() - 1, y = console_.cursor_y() - 1;
  bool show = console_.cursor_visible() && x >= 0 && x < width && y >= 0 && y < rows;
  if (show) wmove(stdscr, y, x);
  if (cursor_shown_ != (show ? 1 : 0)) {
    cursor_shown_ = show ? 1 : 0;
    curs_set(cursor_shown_);
  }
  wrefresh(stdscr);
}

void CursesTerminal::Restore() {
  if (!open_) return;
  std::unique_lock<std::timed_mutex> drawing(DrawLock());
  open_ = false;
  GivenBack();
  if (!suspended_) {
    curs_set(1);
    endwin();
  }
  // The SCREEN is kept (delscreen would leave parts of ncurses' colour-pair tree unfreed anyway).
  RestoreLibrarySignals();
}

void CursesTerminal::Suspend() {
  if (!open_ || suspended_) return;
  std::unique_lock<std::timed_mutex> drawing(DrawLock());
  def_prog_mode();
  curs_set(1);
  endwin();
  suspended_ = true;
  GivenBack();
}

void CursesTerminal::Resume() {
  if (!open_ || !suspended_) return;
  {
    std::unique_lock<std::timed_mutex> drawing(DrawLock());
    suspended_ = false;
    reset_prog_mode();
    lines_ = cols_ = -1;  // the child may have left anything on the screen
  }
  Present();  // takes the terminal again with the restoring bytes of its size
}

bool CursesTerminal::Fetch(bool wait) {
  while (pending_count_ == 0) {
    if (!open_ || suspended_ || ended_) return false;
    nodelay(stdscr, wait ? FALSE : TRUE);
    errno = 0;
    wint_t key;
    int kind = wget_wch(stdscr, &key);
    if (kind == ERR) {
      if (!wait) return false;
      if (errno == EINTR) continue;
      ended_ = true;  // the terminal is gone
      return false;
    }
    if (kind == KEY_CODE_YES) {
      if (key == KEY_RESIZE) {
        Present();
      } else if (key == KEY_BACKSPACE) {
        pending_[pending_count_++] = 8;
      } else if (key == KEY_ENTER) {
        pending_[pending_count_++] = 13;
      } else if (int scan = ScanCode(static_cast<int>(key)); scan >= 0) {
        pending_[pending_count_++] = 0;
        pending_[pending_count_++] = scan;
      }
      continue;  // other keys (mouse, modified keys without a PC code) are dropped
    }
    if (key == 0) {  // Ctrl-@ is an extended key on the PC
      pending_[pending_count_++] = 0;
      pending_[pending_count_++] = 3;
    } else if (key == 0x7F) {
      pending_[pending_count_++] = 8;
    } else if (int byte = Cp437FromUnicode(static_cast<char32_t>(key)); byte >= 0) {
      pending_[pending_count_++] = byte;
    }
  }
  return true;
}

bool CursesTerminal::KeyWaiting() {
  if (pending_count_ > 0) return true;
  // A caller may poll once per record: the terminal is asked at most every few milliseconds.
  const int64_t now = CoarseMilliseconds();
  if (now - last_poll_ms_ < kPollIntervalMs) return false;
  last_poll_ms_ = now;
  return Fetch(false);
}

int CursesTerminal::ReadKey() {
  if (!Fetch(true)) return -1;
  int key = pending_[0];
  pending_[0] = pending_[1];
  --pending_count_;
  return key;
}

class TerminalKeySource : public KeySource {
 public:
  explicit TerminalKeySource(Terminal& terminal) : terminal_(terminal) {}
  bool KeyWaiting() override { return terminal_.KeyWaiting(); }
  int ReadKey() override { return terminal_.ReadKey(); }

 private:
  Terminal& terminal_;
};

}  // namespace

// ---- shared by the backends

bool Terminal::Available() { return isatty(0) == 1 && isatty(1) == 1; }

std::unique_ptr<Terminal> Terminal::Open(const Console& console) {
  if (g_terminal || !Available()) return nullptr;
  std::unique_ptr<Terminal> t;
  if (CursesCanDraw(std::getenv("TERM"))) t = std::make_unique<CursesTerminal>(console);
  if (!t || !t->open()) {
    t.reset();
    t = OpenAnsiTerminal(console);
  }
  if (!t || !t->open()) return nullptr;
  return t;
}

Terminal::Terminal(const Console& console) : console_(console) {
  g_terminal = this;
  g_previous_terminate = std::set_terminate(RestoreOnTerminate);
  SetTerminalRestore(RestoreTerminalNow);
  // A fatal signal stops all drawing before the terminal is restored; a frame stuck on a terminal
  // that takes no output is not waited for long.
  static FatalSignalHook stop_drawing([](int) { (void)DrawLock().try_lock_for(std::chrono::milliseconds(250)); });
}

Terminal::~Terminal() {
  GivenBack();
  std::set_terminate(g_previous_terminate);
  g_terminal = nullptr;
}

void Terminal::FrameShown() {
  last_frame_ms_ = CoarseMilliseconds();
  frame_due_ = -1;
}

void Terminal::PresentIfDue() {
  bool due = frame_due_ >= 0 ? frame_due_ == 1 : CoarseMilliseconds() - last_frame_ms_ >= kFrameIntervalMs;
  frame_due_ = -1;
  if (due) Present();
}

bool Terminal::FrameDue() {
  if (frame_due_ < 0) frame_due_ = CoarseMilliseconds() - last_frame_ms_ >= kFrameIntervalMs ? 1 : 0;
  return frame_due_ == 1;
}

void Terminal::SaveTtyModes(int fd) {
  g_tty_taken = 0;
  g_modes_fd = tcgetattr(fd, &g_shell_modes) == 0 ? fd : -1;
}

void Terminal::Taken(const std::string& restore_bytes) {
  g_tty_taken = 0;  // not written by a signal while it changes
  size_t n = std::min(restore_bytes.size(), sizeof g_restore_bytes);
  std::memcpy(g_restore_bytes, restore_bytes.data(), n);
  g_restore_length = n;
  g_tty_taken = 1;
}

void Terminal::GivenBack() { g_tty_taken = 0; }

std::timed_mutex& Terminal::DrawLock() {
  static std::timed_mutex* lock = new std::timed_mutex;  // never destroyed: a signal may take it at exit
  return *lock;
}

std::unique_ptr<KeySource> Terminal::Keys() { return std::make_unique<TerminalKeySource>(*this); }

}  // namespace platform

// Last: the capability macros of term.h (lines, columns, ...) would shadow names used above.
#include <term.h>

namespace platform {

bool CursesCanDraw(const char* term) {
  if (!term || !*term || std::strcmp(term, "dumb") == 0) return false;
  // Asked apart from newterm, which leaves an allocation behind when it fails on an unknown type.
  int error = 0;
  if (setupterm(term, 1, &error) != OK) return false;
  const char* cup = tigetstr("cup");
  bool can = cup && cup != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  return can;
}

}  // namespace platform
