// The chain file: a run with /. in the small BBS reads the input as CHAIN.TXT, logs the caller's
// name (line 2 without CR and LF, 30 characters at most) and the port of line 21, stays local
// (no port can be reached) and lists the BBS.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init("chain");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view chain(reinterpret_cast<const char*>(data), size);
  fuzz::InWorkFolder here;
  fuzz::Clear();
  fuzz::WriteSmallBbs();
  fuzz::Put("CHAIN.TXT", chain);
  int status = fuzz::RunLister({"/."});
  if (status != 0) fuzz::Fail("chain run failed", std::to_string(status));

  std::vector<std::string> lines = fuzz::RefTextLines(chain);
  if (lines.size() > 24) lines.resize(24);
  std::string user;
  if (lines.size() > 1)
    for (char c : fuzz::RefCString(lines[1]))
      if (c != '\r' && c != '\n') user += c;
  user = user.substr(0, 30);
  uint16_t port = lines.size() > 20 ? static_cast<uint16_t>(fuzz::RefAtol(lines[20]) - 1) : 0xFFFF;
  char modem[96];
  std::snprintf(modem, sizeof modem, ">*>*>* ERR: Modem port (COM%u) is not being used. *<*<*<",
                static_cast<unsigned>(static_cast<uint16_t>(port + 1)));

  const std::string log = fuzz::Get("VANTRIX.LOG");
  for (const std::string& want : {"       User executing program: " + user, std::string(modem)})
    if (log.find("\r\n" + want + "\r\n") == std::string::npos) fuzz::Fail("log line missing", want);
  return 0;
}
