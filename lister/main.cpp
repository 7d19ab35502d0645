// VANTRIX: the master file lister.
#include "lister/run.h"
#include "platform/memory.h"

int main(int argc, char** argv) {
  platform::ReuseFreedBlocks();
  return VantrixMain(argc, argv);
}
