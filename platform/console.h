// The PC text console: an 80x25 screen model of CP437 cells, the console state (attribute, cursor),
// and the keyboard with DOS semantics. When standard input and output are terminals the model is drawn
// there (platform/terminal.h); headless, nothing is drawn and keys are the bytes of standard input.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
};

class Screen {
 public:
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;
  static constexpr int kImageBytes = kCols * kRows * 2;

  // 0-based; writes outside the screen are dropped.
  void Put(int col, int row, uint8_t ch, uint8_t attr);
  const Cell& At(int col, int row) const { return cells_[row][col]; }
  void Fill(uint8_t ch, uint8_t attr);
  // A 4000-byte image: character then attribute for each cell, row by row.
  void Load(const uint8_t* image);
  // The 25 rows as UTF-8 text, each followed by a line feed.
  std::string Text() const;
  // One row's characters as CP437 bytes.
  std::string RowBytes(int row) const;

 private:
  Cell cells_[kRows][kCols];
};

// Where keys come from. ReadKey returns a byte (0 then a scan code for an extended key),
// or -1 at the end of input, at once and every time after.
class KeySource {
 public:
  static constexpr int kNoKeyYet = -2;
  virtual ~KeySource() = default;
  virtual bool KeyWaiting() = 0;
  virtual int ReadKey() = 0;
  // ReadKey, but kNoKeyYet when no key has come within `ms` milliseconds. A source whose
  // ReadKey never waits (scripted keys) needs nothing more than ReadKey.
  virtual int ReadKeyWithin(int64_t) { return ReadKey(); }
};

std::unique_ptr<KeySource> StdinKeys();
// A keyboard without keys: every key wait returns at once, as at the end of input.
std::unique_ptr<KeySource> NoKeys();

// The longest a door run waits: at a key wait, and for a caller's line that takes no bytes.
// VANTRIX_LINE_TIMEOUT seconds, a minute by default.
int64_t DoorWaitLimitMs();

// The code of an extended key, read as one key: kExtendedKey plus its scan code.
constexpr int kExtendedKey = 256;

class Terminal;

// The program's main makes the console; while it lives it is the one TheConsole() gives (one made
// while another lives stands in for it until it goes: a test's, or one input's of a fuzz target).
class Console {
 public:
  Console();
  ~Console();  // the terminal, when one is in use, gets the last frame and is restored
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  const Screen& screen() const { return screen_; }
  uint8_t attr() const { return attr_; }  // bits 0-3 foreground, 4-6 background, 7 blink
  int cursor_x() const { return cursor_x_; }  // 1-based
  int cursor_y() const { return cursor_y_; }
  bool cursor_visible() const { return cursor_visible_; }

  void ClrScr();
  void GotoXY(int x, int y);
  void PutChar(uint8_t ch);  // at the cursor in the current attribute; the cursor moves on
  void SetForeground(int color);  // 0-15, plus 128 for blink
  void SetBackground(int color);  // 0-7
  void SetAttr(uint8_t attr) { attr_ = attr; }
  void HideCursor() { cursor_visible_ = false; }
  void NormalCursor() { cursor_visible_ = true; }
  // Straight into the screen, the cursor left where it is: one cell (0-based, outside the screen
  // dropped), or a whole 4000-byte image.
  void PutCell(int col, int row, uint8_t ch, uint8_t attr) { screen_.Put(col, row, ch, attr); }
  void LoadScreen(const uint8_t* image) { screen_.Load(image); }

  // The backend (terminal or headless) is chosen at the first KbHit, GetCh or Present. On a terminal,
  // KbHit also shows the screen, at most about 30 frames a second.
  bool KbHit();
  // Whether the next KbHit shows a frame: drawing that only a frame can show may wait for it.
  // Always false headless.
  bool FrameDue();
  // A key wait: the screen is shown (and logged for tests) first. -1 at the end of input, and
  // when key waits are limited and none came in time (from then on no key wait waits).
  int GetCh();
  // A key wait where an extended key (0 then its scan code) is one key: a byte, or kExtendedKey plus
  // the scan code. -1 at the end of input, also when it ends between the two.
  int GetKey();
  // A key wait that only a byte ends: extended keys, which mean nothing there, are passed over.
  int GetPlainKey();
  // Key waits last at most `ms` milliseconds (a door run, where nobody may be at the keyboard).
  // Started with VANTRIX_DOOR set (a program the lister starts in a door run), the console limits
  // its key waits to DoorWaitLimitMs() by itself.
  void LimitKeyWaits(int64_t ms) { key_wait_limit_ms_ = ms; }
  // A key source set before the backend is chosen keeps the console headless (scripted keys).
  void SetKeySource(std::unique_ptr<KeySource> keys);

  // Shows the screen now (terminal only); for pauses that should show what was drawn.
  void Present();
  // The end of a program: logs the screen, shows it, and gives the terminal back.
  void Finish();
  // Around a child program that uses the terminal: give it back, then take it again and redraw.
  void Suspend();
  void Resume();
  bool OnTerminal() const;
  // Not on a terminal, nor going to be once the screen is first shown: nobody sees the screen.
  bool Headless() const;

  // Appends the screen to VANTRIX_SCREEN_LOG, when set.
  void LogScreen();

 private:
  void ChooseBackend();
  KeySource& Keys();
  Screen screen_;
  uint8_t attr_ = 0x07;
  int cursor_x_ = 1;
  int cursor_y_ = 1;
  bool cursor_visible_ = true;
  Console* previous_;  // the one in use before this one
  bool backend_chosen_ = false;
  int64_t key_wait_limit_ms_ = 0;  // 0: no limit
  bool nobody_at_keys_ = false;    // a limited key wait ran out
  std::unique_ptr<Terminal> terminal_;  // declared before keys_, which may read from it
  std::unique_ptr<KeySource> keys_;
};

// The console in use: the last made of those that live.
Console& TheConsole();

}  // namespace platform
