// The real-terminal backend: the console's screen model drawn with ncursesw, keys decoded to DOS form,
// and the terminal given back on every way out (return, exit, uncaught exception, fatal signal).
#pragma once
#include <cstdint>
#include <memory>

#include "platform/console.h"

namespace platform {

class Terminal {
 public:
  // Takes over the terminal when standard input and standard output are both terminals of a known
  // type; null otherwise (the console stays headless). Only one terminal is open at a time.
  static std::unique_ptr<Terminal> Open(const Console& console);
  ~Terminal();  // restores the terminal if still open
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool open() const { return open_; }

  // Draws the cells that changed since the last frame, and the cursor.
  void Present();
  // Present, but at most about 30 frames a second.
  void PresentIfDue();
  // Whether the next PresentIfDue draws a frame (it then does, whatever the time by then).
  bool FrameDue();
  // endwin with the cursor visible; afterwards nothing is drawn and every key read returns -1.
  void Restore();
  // Hands the terminal to a child program and takes it back (everything is redrawn).
  void Suspend();
  void Resume();

  // Keys in DOS form: a byte, or 0 then a scan code for an extended key.
  bool KeyWaiting();  // never waits (but for the short Esc timeout); asks the terminal every 2 ms at most
  int ReadKey();      // waits; -1 once input has ended or the terminal is restored

  // A key source reading from this terminal; it must not outlive it.
  std::unique_ptr<KeySource> Keys();

 private:
  explicit Terminal(const Console& console);
  bool Fetch(bool wait);
  void Redraw();
  void DrawCell(int row, int col, uint8_t ch, uint8_t attr);
  void DrawNotice(int row, int width);
  void UpdateRestoreSequence();

  const Console& console_;
  int shown_[Screen::kRows][Screen::kCols];  // what the terminal shows: ch | attr << 8, -1 unknown
  int lines_ = -1, cols_ = -1;               // the terminal size of the last frame
  int cursor_shown_ = -1;                    // curs_set state: -1 unknown, 0 hidden, 1 normal
  bool open_ = false;
  bool suspended_ = false;
  bool ended_ = false;  // input has ended
  int colour_mode_ = 0;
  int pending_[2] = {};
  int pending_count_ = 0;
  int64_t last_frame_ms_ = INT64_MIN / 2;  // on CoarseMilliseconds()
  int frame_due_ = -1;  // FrameDue's answer for the next PresentIfDue, -1 when not asked
  int64_t last_poll_ms_ = INT64_MIN / 2;
};

}  // namespace platform
