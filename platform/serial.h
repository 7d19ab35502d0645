// The caller's serial line: its status word in the PC BIOS layout, bytes sent to it, the caller's stop,
// and the door run's rule that the caller's line is a line and nothing else.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // High byte line status, low byte modem status (bit 7 CD, 6 RI, 5 DSR, 4 CTS).
  virtual uint16_t StatusWord() = 0;
  // One byte, exactly as given (a telnet line sends FF as FF FF). Waits until it is written or the
  // line is gone; a line that takes nothing for DoorWaitLimitMs() is gone too (the caller stopped
  // reading). While it waits, the caller's stop keys are read (the byte is then given up) and the
  // wait hook runs every few milliseconds.
  virtual void Send(uint8_t byte) = 0;
  // Ctrl-C, Ctrl-K, Ctrl-X or ESC received from the caller (on a telnet line also "interrupt
  // process" and "abort output"). Never waits for the caller.
  virtual bool StopRequested() = 0;
  // The line was lost: hung up, or a byte waited too long.
  virtual bool Lost() { return false; }
  // What runs while Send waits for a line that takes no bytes: the local screen and keyboard.
  void SetWaitHook(std::function<void()> hook) { wait_hook_ = std::move(hook); }

 protected:
  std::function<void()> wait_hook_;
};

// Why a line could not be opened: the name it has and the system's error.
struct LineOpenFailure {
  std::string name;
  std::string error;
};

// COM n (0-based, 0 to 3): the device named by VANTRIX_COM<n+1>, else /dev/ttyS<n>.
// "fd:N" names an inherited descriptor (a telnet socket, a pipe): carrier while the peer is
// connected; "fd:N,telnet" is one that speaks telnet. Any other name is a tty device, used in raw
// mode and restored when closed. What the caller sent before the line was opened is dropped.
// Nothing when the port cannot be reached; `failure`, when given, then says why (only for 0 to 3).
std::unique_ptr<SerialPort> OpenComPort(int comport, LineOpenFailure* failure = nullptr);

// The start of a door run, before anything reads a key or starts a child program. The caller's
// lines are those of VANTRIX_COM1 to VANTRIX_COM4 (descriptors, and devices); a standard stream that
// is the same file as one of them is the caller's too. From then on: the caller's descriptors above 2
// are not inherited by child programs, and a child gets the local terminal (a standard stream that
// is a terminal and not the caller's), else /dev/null, in place of each standard stream of the
// caller's; when standard input or output is the caller's, the console has no keys and draws
// nothing; key waits last at most DoorWaitLimitMs(), here and (through VANTRIX_DOOR) in the programs
// started.
void IsolateCaller();

}  // namespace platform
