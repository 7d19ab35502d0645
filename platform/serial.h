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
  virtual void Send(uint8_t byte) = 0;
  // Ctrl-C, Ctrl-K, Ctrl-X or ESC received from the caller.
  virtual bool StopRequested() = 0;
};

// COM n (0-based). Nothing when the port cannot be reached.
std::unique_ptr<SerialPort> OpenComPort(int comport);

}  // namespace platform
