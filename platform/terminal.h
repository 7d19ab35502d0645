// The real-terminal backends: the console's screen model drawn on the terminal, keys decoded to DOS
// form, and the terminal given back on every way out (return, exit, uncaught exception, fatal signal).
// A terminal type that ncurses knows and that can address the cursor is drawn with ncursesw; any
// other (unknown, "dumb", or none) gets plain ANSI drawing (platform/ansi_terminal.h).
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/console.h"

namespace platform {

class Terminal {
 public:
  // Takes over the terminal when standard input and standard output are both terminals; null
  // otherwise (the console stays headless). Only one terminal is open at a time.
  static std::unique_ptr<Terminal> Open(const Console& console);
  // Whether Open would take a terminal: standard input and output are both terminals.
  static bool Available();
  virtual ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool open() const { return open_; }

  // Draws the cells that changed since the last frame, and the cursor.
  virtual void Present() = 0;
  // Present, but at most about 30 frames a second.
  void PresentIfDue();
  // Whether the next PresentIfDue draws a frame (it then does, whatever the time by then).
  bool FrameDue();
  // Gives the terminal back with the cursor visible; afterwards nothing is drawn and every key read
  // returns -1.
  virtual void Restore() = 0;
  // Hands the terminal to a child program and takes it back (everything is redrawn).
  virtual void Suspend() = 0;
  virtual void Resume() = 0;

  // Keys in DOS form: a byte, or 0 then a scan code for an extended key.
  virtual bool KeyWaiting() = 0;  // never waits (but for the short Esc timeout)
  virtual int ReadKey() = 0;      // waits; -1 once input has ended or the terminal is restored

  // A key source reading from this terminal; it must not outlive it.
  std::unique_ptr<KeySource> Keys();

 protected:
  explicit Terminal(const Console& console);
  // A backend calls these: when it has drawn a frame; when it has taken the terminal (a fatal signal
  // then writes `restore_bytes` as they stand and puts back the tty modes saved with SaveTtyModes);
  // when it has given it back, or handed it to a child.
  void FrameShown();
  static void SaveTtyModes(int fd);
  static void Taken(const std::string& restore_bytes);
  static void GivenBack();
  // Held while the terminal is drawn on; a fatal signal takes it for good before it restores the
  // terminal, so that no frame goes on after the restoring bytes.
  static std::timed_mutex& DrawLock();

  const Console& console_;
  bool open_ = false;

 private:
  int64_t last_frame_ms_ = INT64_MIN / 2;  // on CoarseMilliseconds()
  int frame_due_ = -1;  // FrameDue's answer for the next PresentIfDue, -1 when not asked
};

}  // namespace platform
