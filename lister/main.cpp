// VANTRIX: the master file lister.
#include <cstdio>
#include <string>

#include "lister/run.h"
#include "platform/memory.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
  platform::StartSignalHandling();
  platform::ReuseFreedBlocks();
  std::string note;
  int status = VantrixMain(argc, argv, &note);
  if (!note.empty()) std::fputs((note + "\n").c_str(), stderr);
  return status;
}
