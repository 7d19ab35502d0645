// VANTRIX: the master file lister.
#include "lister/run.h"
#include "platform/memory.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
  platform::StartSignalHandling();
  platform::ReuseFreedBlocks();
  return VantrixMain(argc, argv);
}
