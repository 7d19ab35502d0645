// The SHARE and multitasker probes, and the multitasker's name on the status screen and in the log.
#include "lister/environment.h"

#include "common/format.h"
#include "common/shutdown.h"
#include "lister/status_screen.h"
#include "platform/probes.h"

// Returns only when the check answers 0xFF; every other answer throws. The DOS version is tested
// first, so an old DOS ends the run with its own reason.
void share_installed(RunLog& log) {
  if (platform::GetDosVersion().major < 3) throw Ending(Reason::kOldDos);
  switch (platform::ShareInstallCheck()) {
    case 0x00:
      throw Ending(Reason::kNoShare);
    case 0x01:
      throw Ending(Reason::kNoFileSharing);
    case 0xFF:
      log.Log("   File sharing has been successfully implemented.");
      return;
    default:
      throw Ending(Reason::kFileSharingError);
  }
}

int get_dos_version(uint8_t& multitasker) {
  platform::DosVersion v = platform::GetDosVersion();
  // OS/2 reports ten times its major version to DOS programs, so 10 and above means OS/2.
  if (v.major >= 10) multitasker |= 4;
  return v.major;
}

uint16_t get_dv_version(uint8_t& multitasker) {
  bool present = false;
  uint16_t version = platform::DesqviewCheck(&present);
  if (!present) return 0;
  multitasker |= 1;
  return version;
}

uint16_t get_win_version(uint8_t& multitasker) {
  if (!platform::MultiplexVectorSet()) return 0;
  uint16_t candidate = platform::WindowsCheck();
  // The major version is in the low byte: 0x0A03 is 3.10 and passes, 0x0001 is refused.
  if (candidate < 0x8000 && (candidate & 0xFF) >= 2) {
    multitasker |= 2;
    return candidate;
  }
  return 0;
}

// Only the bits are kept; ShowMultitasker asks for the version words again.
void detect_multitask(uint8_t& multitasker) {
  get_dos_version(multitasker);
  get_win_version(multitasker);
  get_dv_version(multitasker);
}

MultitaskerText DescribeMultitasker(uint8_t multitasker, uint16_t dv, uint16_t win, int dos_major,
                                    int dos_minor) {
  // The two words have opposite byte orders: dv 0x0205 reads as 2.05, win 0x0A03 as 3.10.
  int dv_major = dv >> 8, dv_minor = dv & 0xFF;
  int win_major = win & 0xFF, win_minor = win >> 8;
  // The bits are matched as a whole set, so 4 combined with any other bit (5 to 7) falls to the
  // default.
  switch (multitasker) {
    case 0:
      return {"(NONE)", "NO MULTITASKER"};
    case 1: {
      std::string t = Format("DV %d.%02d", dv_major, dv_minor);
      return {t, t};
    }
    case 2: {
      if (win_major == 4) return {"Windows 95", "Windows 95"};
      std::string t = Format("WIN %d.%02d", win_major, win_minor);
      return {t, t};
    }
    case 3:
      return {"DV and WIN", Format("(DV %d.%02d/WIN %d.%02d)", dv_major, dv_minor, win_major, win_minor)};
    case 4:
      // DOS version 20.30 is shown as OS/2 2.30.
      return {Format("OS/2 %d.%02d", dos_major / 10, dos_minor),
              Format("OS/2 %d.%2.2d:", dos_major / 10, dos_minor)};
    default:
      return {"(UNKNOWN)", "UNKNOWN"};
  }
}

void ShowMultitasker(RunLog& log, uint8_t& multitasker) {
  uint16_t win = 0, dv = 0;
  // With no bit set the probes are skipped and the text is "(NONE)". Otherwise they may still add
  // bits, so they must run before the text is chosen.
  if (multitasker) {
    win = get_win_version(multitasker);
    dv = get_dv_version(multitasker);
  }
  platform::DosVersion dos = platform::GetDosVersion();
  MultitaskerText text = DescribeMultitasker(multitasker, dv, win, dos.major, dos.minor);
  ShowField(StatusField::kFileSharing, text.screen);
  log.Log("   Multitasker being used is: %s", text.log.c_str());
}
