// The remote link to a caller: the modem check, messages sent byte by byte, and the caller's stop.
#include <cstdarg>

#include "common/format.h"
#include "lister/run.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {
// The local screen follows the run and typed keys are taken (kept for the pass) while bytes go to
// the caller, or wait for a caller that takes none.
void KeepConsoleGoing() { platform::TheConsole().KbHit(); }

platform::SerialPort* PortFor(Run& run, uint16_t comport) {
  if (comport > 3) return nullptr;
  if (run.PortNumber != comport) {
    platform::LineOpenFailure failure;
    run.Port = platform::OpenComPort(comport, &failure);
    run.PortNumber = comport;
    if (run.Port)
      run.Port->SetWaitHook(KeepConsoleGoing);
    else
      run.Log("ERR: Cannot open COM%u line %s (%s)", static_cast<unsigned>(comport + 1), failure.name.c_str(),
              failure.error.c_str());
  }
  return run.Port.get();
}
}  // namespace

uint8_t JudgeStatusWord(Run& run, uint16_t comport, uint16_t word) {
  uint8_t result = 1;
  std::string text = Format("%#x", word);
  if (word == run.ModemState) return result;
  run.ModemState = word;
  unsigned com = static_cast<uint16_t>(comport + 1);
  run.Log("The modem is returning %s on COM%u", text.c_str(), com);
  char fifth = text.size() > 4 ? text[4] : '\0';
  switch (fifth) {
    case 'b':
      run.Log("       Modem access is successful.");
      break;
    case '3':
      run.Log("       Modem access is denied (no carrier)");
      result = 0;
      break;
    case '0':
      run.Log("       Modem access is denied (turn it on!)");
      result = 0;
      break;
    case 'f':
      run.Log("       There is NO modem on this COM%u!", com);
      result = 0;
      break;
    default:
      break;
  }
  return result;
}

uint8_t CheckModem(Run& run, uint16_t comport) {
  platform::SerialPort* port = PortFor(run, comport);
  if (!port) return 0;
  return JudgeStatusWord(run, comport, port->StatusWord());
}

void mprint(Run& run, uint16_t comport, uint8_t character) {
  if (comport > 3 || run.INI.COM[comport] == 0) return;
  if (platform::SerialPort* port = PortFor(run, comport)) port->Send(character);
}

uint8_t InCheck(Run& run, uint16_t comport) {
  platform::SerialPort* port = PortFor(run, comport);
  return port && port->StopRequested() ? 1 : 0;
}

uint8_t pre_mprint(Run& run, uint16_t comport, const char* format, ...) {
  if (!CheckModem(run, comport)) return 0;
  va_list args;
  va_start(args, format);
  std::string text = VFormat(format, args);  // sent whole, even past 80 characters
  va_end(args);
  platform::SerialPort* port = PortFor(run, comport);
  for (char c : text) {
    platform::PauseMs(1);
    KeepConsoleGoing();
    mprint(run, comport, static_cast<uint8_t>(c));
    if (port->Lost()) break;
  }
  // A line lost on the way (hung up, or it took nothing for a minute) is a failed send.
  if (port->Lost()) {
    CheckModem(run, comport);
    return 0;
  }
  return InCheck(run, comport) ? 2 : 1;
}

void CheckRemote(Run& run, uint8_t status) {
  if (status == 0) run.bye(27, "Modem error.");
  if (status == 2) run.bye(0, "User aborted from remote.");
}
