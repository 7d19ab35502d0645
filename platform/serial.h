// The caller's serial line: its status word in the PC BIOS layout, and bytes sent to it.
#pragma once
#include <cstdint>
#include <memory>

namespace platform {

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // High byte line status, low byte modem status (bit 7 CD, 6 RI, 5 DSR, 4 CTS).
  virtual uint16_t StatusWord() = 0;
  // One byte, exactly as given; waits until it is written or the line is gone.
  virtual void Send(uint8_t byte) = 0;
  // Ctrl-C, Ctrl-K, Ctrl-X or ESC received from the caller. Never waits.
  virtual bool StopRequested() = 0;
};

// COM n (0-based, 0 to 3): the device named by VANTRIX_COM<n+1>, else /dev/ttyS<n>.
// "fd:N" names an inherited descriptor (a telnet socket, a pipe): carrier while the peer is
// connected. Any other name is a tty device, used in raw mode and restored when closed.
// Nothing when the port cannot be reached.
std::unique_ptr<SerialPort> OpenComPort(int comport);

}  // namespace platform
