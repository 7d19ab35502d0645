// Serial ports on this system. No device backend is built in yet: every port is unreachable, so a
// door run stays local.
#include "platform/serial.h"

namespace platform {

std::unique_ptr<SerialPort> OpenComPort(int) { return nullptr; }

}  // namespace platform
