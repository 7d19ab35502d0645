// The chain file: its name from the node number, and the three lines the lister reads.
#include "lister/chain.h"

#include <cstdint>
#include <memory>

#include "common/existence.h"
#include "common/format.h"
#include "common/settings.h"
#include "common/shutdown.h"
#include "common/strings.h"
#include "common/textfile.h"

std::string ChainFileName(const std::vector<std::string>& args, unsigned* node) {
  *node = 0;
  std::string chain = "CHAIN.TXT";
  for (const std::string& arg : args) {
    // rfind from position 0 can only match at the start, so this is a prefix test; the number
    // begins after the two characters "/.".
    if (arg.rfind("/.", 0) != 0) continue;
    *node = static_cast<uint16_t>(AtoL(arg.substr(2)));
    // Node 5 gives CHAIN.005, while 0 and 1 keep CHAIN.TXT.
    if (*node > 1) chain = Format("CHAIN.%3.3u", *node);
  }
  return chain;
}

void ReadChainFile(const std::string& chain, unsigned node, RunLog& log, RemoteLink& link) {
  log.Log("*>*>*> VANTRIX is executing from WWIV (Node %u -- %s)! <*<*<*", node, chain.c_str());
  if (!FileExist(log, chain)) throw Ending(Reason::kNoChainFile, {chain});
  std::unique_ptr<TextLineReader> reader = TextLineReader::Open(chain);
  if (!reader) throw Ending(Reason::kChainFileUnreadable, {chain});
  std::string line;
  // n counts from 0, so the name is the file's second line, the terminal its 14th and the port its
  // 21st. A shorter file leaves the later fields of link as they were.
  for (int n = 0; n < 24 && reader->Next(&line); ++n) {
    if (n == 1) {
      link.UserName = StripNewline(CString(line));
      if (link.UserName.size() > 30) link.UserName.resize(30);
    } else if (n == 13) {
      link.Ansi = static_cast<uint8_t>(AtoL(line));
    } else if (n == 20) {
      // The file numbers ports from 1 and link from 0: "2" is stored as 1, and the log line below
      // adds the 1 back.
      link.ComPort = static_cast<uint16_t>(AtoL(line) - 1);
    }
  }
  reader.reset();
  log.Log("       User executing program: %s", link.UserName.c_str());
  bool ok = CheckModem(link, link.ComPort) != 0;
  log.Log(">*>*>*%s Modem port (COM%u) %s being used. *<*<*<", ok ? "" : " ERR:",
          static_cast<unsigned>(static_cast<uint16_t>(link.ComPort + 1)), ok ? "is" : "is not");
  // A failed check does not clear OnLine.
  if (ok) link.OnLine = true;
}
