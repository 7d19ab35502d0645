// What stands in for the DOS, SHARE, DESQview, Windows and OS/2 probes, and the free-memory figures.
#pragma once
#include <cstdint>

namespace platform {

struct DosVersion {
  int major;
  int minor;
};

DosVersion GetDosVersion();       // 7.10
uint8_t ShareInstallCheck();      // AL of the SHARE check: FFh, installed
uint16_t DesqviewCheck(bool* present);  // no DESQview
bool MultiplexVectorSet();        // there is a multiplex handler
uint16_t WindowsCheck();          // AX of the Windows check: 0, no Windows

// This process's id, for names of files of this run only.
int ProcessId();

// Free memory in kilobytes: MemAvailable and MemFree of /proc/meminfo (0 when unknown).
void FreeMemoryKb(long* far_heap, long* near_heap);

}  // namespace platform
