// The remote link to a caller in a run the BBS started: the caller from the chain file, the modem
// check, messages sent byte by byte, and the caller's stop.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "common/run_log.h"
#include "common/settings.h"
#include "platform/serial.h"

// What sending a message to the caller came to.
enum class RemoteStatus : uint8_t {
  kFailed = 0,   // the modem or the carrier failed: the run ends with reason 27
  kSent = 1,
  kStopped = 2,  // the caller asked to stop: the run ends with reason 0
};

class RemoteLink {
 public:
  // `settings` gives the COM base addresses (0: nothing is sent on that port).
  RemoteLink(RunLog& log, const IniRec& settings) : log_(log), settings_(settings) {}
  RemoteLink(const RemoteLink&) = delete;
  RemoteLink& operator=(const RemoteLink&) = delete;

  uint16_t ComPort = 0xFFFF;  // the caller's port, 0-based; 0xFFFF for none
  bool OnLine = false;        // messages go to the caller
  uint8_t Ansi = 0;           // the caller's terminal takes ANSI colours
  std::string UserName;       // the caller's name, 30 characters at most
  uint16_t ModemState = 0;    // the last status word logged

  RunLog& log() { return log_; }
  int16_t BaseAddress(uint16_t comport) const { return settings_.COM[comport]; }
  // The port's line, opened when first asked (nothing for a port outside 0-3 or one that cannot be
  // opened, after its log line).
  platform::SerialPort* PortFor(uint16_t comport);
  // A line already open for the port (tests).
  void UsePort(uint16_t comport, std::unique_ptr<platform::SerialPort> port) {
    port_ = std::move(port);
    port_number_ = comport;
  }

 private:
  RunLog& log_;
  const IniRec& settings_;
  std::unique_ptr<platform::SerialPort> port_;
  int port_number_ = -1;
};

// 1 when the port's line is usable (a status word with carrier), logging each new status word.
uint8_t CheckModem(RemoteLink& link, uint16_t comport);
// The message, formatted, to the caller byte by byte (whole, even past 80 characters).
RemoteStatus pre_mprint(RemoteLink& link, uint16_t comport, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void mprint(RemoteLink& link, uint16_t comport, uint8_t character);
// 1 when the caller sent Ctrl-C, Ctrl-K, Ctrl-X or ESC.
uint8_t InCheck(RemoteLink& link, uint16_t comport);
// Acts on a message's status: a failed send ends the run with "Modem error.", a stop with "User
// aborted from remote." (Ending).
void CheckRemote(RemoteStatus status);
// The link's judgement of a status word, as CheckModem logs it.
bool JudgeStatusWord(RemoteLink& link, uint16_t comport, uint16_t word);
