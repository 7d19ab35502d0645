// The remote link to a caller: the modem check, messages sent byte by byte, and the caller's stop.
#include "lister/remote.h"

#include <cstdarg>

#include "common/format.h"
#include "common/shutdown.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {
// The local screen follows the run and typed keys are taken (kept for the pass) while bytes go to
// the caller, or wait for a caller that takes none.
void KeepConsoleGoing() { platform::TheConsole().KbHit(); }

}  // namespace

platform::SerialPort* RemoteLink::PortFor(uint16_t comport) {
  if (comport > 3) return nullptr;
  if (port_number_ != comport) {
    platform::LineOpenFailure failure;
    port_ = platform::OpenComPort(comport, &failure);
    port_number_ = comport;
    if (port_)
      port_->SetWaitHook(KeepConsoleGoing);
    else
      log_.Log("ERR: Cannot open COM%u line %s (%s)", static_cast<unsigned>(comport + 1), failure.name.c_str(),
               failure.error.c_str());
  }
  return port_.get();
}

bool JudgeStatusWord(RemoteLink& link, uint16_t comport, uint16_t word) {
  bool result = true;
  std::string text = Format("%#x", word);
  if (word == link.ModemState) return result;
  link.ModemState = word;
  RunLog& log = link.log();
  unsigned com = static_cast<uint16_t>(comport + 1);
  log.Log("The modem is returning %s on COM%u", text.c_str(), com);
  char fifth = text.size() > 4 ? text[4] : '\0';
  switch (fifth) {
    case 'b':
      log.Log("       Modem access is successful.");
      break;
    case '3':
      log.Log("       Modem access is denied (no carrier)");
      result = false;
      break;
    case '0':
      log.Log("       Modem access is denied (turn it on!)");
      result = false;
      break;
    case 'f':
      log.Log("       There is NO modem on this COM%u!", com);
      result = false;
      break;
    default:
      break;
  }
  return result;
}

uint8_t CheckModem(RemoteLink& link, uint16_t comport) {
  platform::SerialPort* port = link.PortFor(comport);
  if (!port) return 0;
  return JudgeStatusWord(link, comport, port->StatusWord()) ? 1 : 0;
}

void mprint(RemoteLink& link, uint16_t comport, uint8_t character) {
  if (comport > 3 || link.BaseAddress(comport) == 0) return;
  if (platform::SerialPort* port = link.PortFor(comport)) port->Send(character);
}

uint8_t InCheck(RemoteLink& link, uint16_t comport) {
  platform::SerialPort* port = link.PortFor(comport);
  return port && port->StopRequested() ? 1 : 0;
}

RemoteStatus pre_mprint(RemoteLink& link, uint16_t comport, const char* format, ...) {
  if (!CheckModem(link, comport)) return RemoteStatus::kFailed;
  va_list args;
  va_start(args, format);
  std::string text = VFormat(format, args);  // sent whole, even past 80 characters
  va_end(args);
  platform::SerialPort* port = link.PortFor(comport);
  for (char c : text) {
    platform::PauseMs(1);
    KeepConsoleGoing();
    mprint(link, comport, static_cast<uint8_t>(c));
    if (port->Lost()) break;
  }
  // A line lost on the way (hung up, or it took nothing for a minute) is a failed send.
  if (port->Lost()) {
    CheckModem(link, comport);
    return RemoteStatus::kFailed;
  }
  return InCheck(link, comport) ? RemoteStatus::kStopped : RemoteStatus::kSent;
}

void CheckRemote(RemoteStatus status) {
  if (status == RemoteStatus::kFailed) throw Ending(Reason::kModemError);
  if (status == RemoteStatus::kStopped) throw Ending(Reason::kCallerStopped);
}
