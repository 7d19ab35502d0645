// Screen model, console state, the headless keyboard, and the choice of the terminal backend.
#include "platform/console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/terminal.h"

namespace platform {

// Keeps the screen as a grid of character and attribute cells that output changes in memory and a
// terminal backend draws later. The backend is picked once, at the first call that needs it: a key
// source set beforehand leaves the console without a terminal, otherwise a terminal is tried and
// standard input is the fallback. GetCh draws before it waits, and GetKey joins the two parts of
// an extended key.
void Screen::Put(int col, int row, uint8_t ch, uint8_t attr) {
  if (col < 0 || col >= kCols || row < 0 || row >= kRows) return;
  cells_[row][col] = Cell{ch, attr};
}

void Screen::Fill(uint8_t ch, uint8_t attr) {
  for (auto& row : cells_)
    for (auto& cell : row) cell = Cell{ch, attr};
}

// The image holds kRows * kCols pairs, character then attribute, row by row; the caller must
// supply them all.
void Screen::Load(const uint8_t* image) {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const uint8_t* p = image + (r * kCols + c) * 2;
      cells_[r][c] = Cell{p[0], p[1]};
    }
}

std::string Screen::Text() const {
  std::string out;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) AppendUtf8(out, Cp437ToUnicode(cells_[r][c].ch));
    out += '\n';
  }
  return out;
}

std::string Screen::RowBytes(int row) const {
  std::string out;
  for (int c = 0; c < kCols; ++c) out += static_cast<char>(cells_[row][c].ch);
  return out;
}

int64_t DoorWaitLimitMs() {
  constexpr int64_t kMinute = 60 * 1000;
  const char* value = std::getenv("VANTRIX_LINE_TIMEOUT");
  if (!value || !*value) return kMinute;
  char* end = nullptr;
  long long seconds = std::strtoll(value, &end, 10);
  // "900" gives 900000 ms; "90s", "0" and anything above 86400 fall back to one minute.
  if (*end != '\0' || seconds <= 0 || seconds > 24 * 3600) return kMinute;
  return static_cast<int64_t>(seconds) * 1000;
}

namespace {

// A key from the terminal within `ms` milliseconds, asked for every few milliseconds.
int TerminalKeyWithin(KeySource& keys, int64_t ms) {
  const int64_t end = CoarseMilliseconds() + ms;
  while (!keys.KeyWaiting()) {
    // The deadline is tested only after a look that found no key, so a key already waiting is
    // returned even when ms is 0.
    if (CoarseMilliseconds() >= end) return KeySource::kNoKeyYet;
    PauseMs(5);
  }
  return keys.ReadKey();
}

class NoKeySource : public KeySource {
 public:
  bool KeyWaiting() override { return false; }
  int ReadKey() override { return -1; }
};

// Keys are the raw bytes of standard input; the end of input is remembered so nothing blocks after it.
class StdinKeySource : public KeySource {
 public:
  bool KeyWaiting() override {
    if (eof_) return false;
    if (pending_ >= 0) return true;
    struct pollfd p {0, POLLIN, 0};
    int r = poll(&p, 1, 0);
    if (r <= 0) return false;
    // poll also reports the end of input as readable, so only reading tells the two apart; the
    // byte read is kept for ReadKey.
    pending_ = ReadByte();
    return pending_ >= 0;
  }
  int ReadKey() override {
    if (pending_ >= 0) {
      int k = pending_;
      pending_ = -1;
      return k;
    }
    if (eof_) return -1;
    return ReadByte();
  }
  int ReadKeyWithin(int64_t ms) override {
    if (pending_ >= 0 || eof_) return ReadKey();
    const int64_t end = CoarseMilliseconds() + ms;
    for (;;) {
      struct pollfd p {0, POLLIN, 0};
      // The time left is worked out anew on each pass, so a signal that interrupts poll does not
      // lengthen the wait.
      int64_t left = end - CoarseMilliseconds();
      if (left <= 0) return kNoKeyYet;
      int r = poll(&p, 1, static_cast<int>(left));
      if (r > 0) return ReadByte();
      if (r == 0) return kNoKeyYet;
      if (errno != EINTR) return ReadByte();
    }
  }

 private:
  int ReadByte() {
    unsigned char b;
    for (;;) {
      ssize_t n = read(0, &b, 1);
      if (n == 1) return b;
      if (n < 0 && errno == EINTR) continue;
      // A read error other than EINTR counts as the end of input too.
      eof_ = true;
      return -1;
    }
  }
  bool eof_ = false;
  int pending_ = -1;
};

}  // namespace

std::unique_ptr<KeySource> StdinKeys() { return std::make_unique<StdinKeySource>(); }
std::unique_ptr<KeySource> NoKeys() { return std::make_unique<NoKeySource>(); }

void Console::ClrScr() {
  screen_.Fill(' ', attr_);
  cursor_x_ = 1;
  cursor_y_ = 1;
}

void Console::GotoXY(int x, int y) {
  cursor_x_ = x;
  cursor_y_ = y;
}

// The cursor moves on without wrapping; Put ignores positions outside the grid, so text past the
// last column is dropped.
void Console::PutChar(uint8_t ch) {
  screen_.Put(cursor_x_ - 1, cursor_y_ - 1, ch, attr_);
  ++cursor_x_;
}

void Console::SetForeground(int color) {
  // Bit 7, blink, comes from the colour and the background bits stay: attribute 17h with colour
  // 8Eh gives 9Eh.
  attr_ = static_cast<uint8_t>((attr_ & 0x70) | (color & 0x8F));
}

void Console::SetBackground(int color) {
  // Only three bits of the colour count, and blink is kept: attribute 9Eh with background 4 gives
  // CEh.
  attr_ = static_cast<uint8_t>((attr_ & 0x8F) | ((color & 7) << 4));
}

namespace {
Console* g_console = nullptr;
}  // namespace

Console::Console() : previous_(g_console) {
  if (const char* door = std::getenv("VANTRIX_DOOR"); door && *door) key_wait_limit_ms_ = DoorWaitLimitMs();
  g_console = this;
}

Console::~Console() {
  if (terminal_ && terminal_->open()) {
    terminal_->Present();
    terminal_->Restore();
  }
  // Consoles nest like a stack, so they must be destroyed in the reverse order of their making.
  g_console = previous_;
}

void Console::ChooseBackend() {
  if (backend_chosen_) return;
  backend_chosen_ = true;
  if (keys_) return;
  terminal_ = Terminal::Open(*this);
  keys_ = terminal_ ? terminal_->Keys() : StdinKeys();
}

void Console::SetKeySource(std::unique_ptr<KeySource> keys) {
  // A null source does not count as a choice; Keys then makes a new one when next asked.
  backend_chosen_ = backend_chosen_ || keys != nullptr;
  keys_ = std::move(keys);
}

KeySource& Console::Keys() {
  ChooseBackend();
  if (!keys_) keys_ = terminal_ && terminal_->open() ? terminal_->Keys() : StdinKeys();
  return *keys_;
}

bool Console::KbHit() {
  ChooseBackend();
  // A program that only polls for keys still gets its screen drawn, at the frame rate.
  if (terminal_) terminal_->PresentIfDue();
  return Keys().KeyWaiting();
}

bool Console::FrameDue() {
  ChooseBackend();
  return terminal_ && terminal_->FrameDue();
}

int Console::GetCh() {
  ChooseBackend();
  if (terminal_) terminal_->Present();
  LogScreen();
  KeySource& keys = Keys();
  if (key_wait_limit_ms_ <= 0) return keys.ReadKey();
  // Once a wait has run out, later calls take a key already there or return -1 at once, so the
  // full limit is waited out only once.
  if (nobody_at_keys_) return keys.KeyWaiting() ? keys.ReadKey() : -1;
  // The terminal's keys are its own (a key source set from outside keeps the console headless).
  int key = terminal_ ? TerminalKeyWithin(keys, key_wait_limit_ms_) : keys.ReadKeyWithin(key_wait_limit_ms_);
  if (key != KeySource::kNoKeyYet) return key;
  nobody_at_keys_ = true;
  return -1;
}

int Console::GetKey() {
  int key = GetCh();
  if (key != 0) return key;
  int code = Keys().ReadKey();  // the rest of the same key: no new wait
  // An Up arrow arrives as 0 then 72 and becomes kExtendedKey + 72.
  return code < 0 ? -1 : kExtendedKey + code;
}

int Console::GetPlainKey() {
  for (;;) {
    int key = GetKey();
    if (key < kExtendedKey) return key;
  }
}

void Console::Present() {
  ChooseBackend();
  if (terminal_) terminal_->Present();
}

void Console::Finish() {
  LogScreen();
  if (terminal_) {
    terminal_->Present();
    terminal_->Restore();
  }
}

void Console::Suspend() {
  if (terminal_) terminal_->Suspend();
}

void Console::Resume() {
  if (terminal_) terminal_->Resume();
}

bool Console::OnTerminal() const { return terminal_ && terminal_->open(); }

// Before the backend is chosen this only asks whether a terminal is available, so the question
// does not open one.
bool Console::Headless() const { return backend_chosen_ ? !OnTerminal() : !Terminal::Available(); }

void Console::LogScreen() {
  static const char* path = std::getenv("VANTRIX_SCREEN_LOG");
  if (!path || !*path) return;
  if (FILE* f = std::fopen(path, "ab")) {
    std::string text = screen_.Text();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

Console& TheConsole() {
  if (!g_console) {
    std::fputs("platform: no console was made: the program's main makes one\n", stderr);
    std::abort();
  }
  return *g_console;
}

}  // namespace platform
