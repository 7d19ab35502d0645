// Fixed answers of the environment probes on Linux, the process id, and /proc/meminfo.
#include "platform/probes.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace platform {

// Apart from the process id and the two memory figures, which are read from the running system,
// the answers here are constants that keep no state.
DosVersion GetDosVersion() { return DosVersion{7, 10}; }
uint8_t ShareInstallCheck() { return 0xFF; }
uint16_t DesqviewCheck(bool* present) {
  *present = false;
  return 0;
}
bool MultiplexVectorSet() { return true; }
uint16_t WindowsCheck() { return 0; }

int ProcessId() { return static_cast<int>(getpid()); }

void FreeMemoryKb(long* far_heap, long* near_heap) {
  *far_heap = 0;
  *near_heap = 0;
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    long v;
    // A line with another label fails at the literal text, so sscanf returns 0 and the figure
    // stays as it was.
    if (std::sscanf(line, "MemAvailable: %ld kB", &v) == 1) *far_heap = v;
    if (std::sscanf(line, "MemFree: %ld kB", &v) == 1) *near_heap = v;
  }
  std::fclose(f);
}

}  // namespace platform
