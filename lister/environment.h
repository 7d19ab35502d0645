// The environment probes: file sharing (SHARE) and the multitasker the lister runs under. On Linux the
// stand-ins answer DOS 7.10, SHARE installed, no DESQview, no Windows, not OS/2.
#pragma once
#include <cstdint>
#include <string>

#include "common/run_log.h"

// Logs that file sharing works, or ends the run with reason 23 to 26 (Ending).
void share_installed(RunLog& log);
// Each sets its bit of `multitasker` (DESQview 1, Windows 2, OS/2 4) when it finds its own.
int get_dos_version(uint8_t& multitasker);
uint16_t get_dv_version(uint8_t& multitasker);
uint16_t get_win_version(uint8_t& multitasker);
void detect_multitask(uint8_t& multitasker);
// The multitasker on the status screen's "File Sharing" field and in the log.
void ShowMultitasker(RunLog& log, uint8_t& multitasker);

// The screen text and log text for a multitasker set and its version words.
struct MultitaskerText {
  std::string screen;
  std::string log;
};
MultitaskerText DescribeMultitasker(uint8_t multitasker, uint16_t dv, uint16_t win, int dos_major,
                                    int dos_minor);
