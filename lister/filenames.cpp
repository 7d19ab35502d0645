// File-name alignment and matching, time stamps, and the SHARE and multitasker probes.
#include <cctype>

#include "common/format.h"
#include "common/output.h"
#include "lister/run.h"
#include "lister/screens.h"
#include "platform/clock.h"
#include "platform/probes.h"

void ParseFileName(std::string& s) {
  if (!s.empty() && s[0] == '.') {
    s = "        .   ";
    return;
  }
  if (s.find_first_of("\\/:<>|") != std::string::npos) {
    s = "        .   ";
    return;
  }
  size_t dot = s.find('.');
  std::string base = s.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : s.substr(dot + 1);
  base.resize(8, ' ');
  ext.resize(3, ' ');
  bool star = false, blank = false;
  for (char& c : base) {
    if (c == '*') star = true;
    if (c == ' ') blank = true;
    if (star)
      c = '?';
    else if (blank)
      c = ' ';
  }
  star = false;
  for (char& c : ext) {
    if (c == '*') star = true;
    if (star) c = '?';
  }
  s = base + "." + ext;
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

uint8_t CompareFileNames(std::string_view one, std::string_view two) {
  uint8_t result = 1;
  for (size_t i = 0; i < 12; ++i) {
    char a = i < one.size() ? one[i] : '\0';
    char b = i < two.size() ? two[i] : '\0';
    if (a != b && a != '?' && b != '?') result = 0;
  }
  return result;
}

uint32_t date_to_daten() { return static_cast<uint32_t>(platform::Now()); }

std::string daten_to_date(uint32_t daten) {
  platform::CalendarTime t = platform::ToLocal(daten);
  // The last two digits of the year, as the record's own date text has them (2023 gives 23).
  return Format("%02d/%02d/%02d", t.month, t.day, t.year % 100);
}

void share_installed(Run& run) {
  if (platform::GetDosVersion().major < 3)
    run.bye(23, "You need DOS 4.0 or later to use file sharing!");
  switch (platform::ShareInstallCheck()) {
    case 0x00:
      run.bye(24, "SHARE not loaded, cannot use file sharing!");
    case 0x01:
      run.bye(25, "File sharing cannot be implemented.");
    case 0xFF:
      run.Log("   File sharing has been successfully implemented.");
      return;
    default:
      run.bye(26, "Unknown file sharing error.");
  }
}

int get_dos_version(Run& run) {
  platform::DosVersion v = platform::GetDosVersion();
  if (v.major >= 10) run.multitasker |= 4;
  return v.major;
}

uint16_t get_dv_version(Run& run) {
  bool present = false;
  uint16_t version = platform::DesqviewCheck(&present);
  if (!present) return 0;
  run.multitasker |= 1;
  return version;
}

uint16_t get_win_version(Run& run) {
  if (!platform::MultiplexVectorSet()) return 0;
  uint16_t candidate = platform::WindowsCheck();
  if (candidate < 0x8000 && (candidate & 0xFF) >= 2) {
    run.multitasker |= 2;
    return candidate;
  }
  return 0;
}

void detect_multitask(Run& run) {
  get_dos_version(run);
  get_win_version(run);
  get_dv_version(run);
}

MultitaskerText DescribeMultitasker(uint8_t multitasker, uint16_t dv, uint16_t win, int dos_major,
                                    int dos_minor) {
  int dv_major = dv >> 8, dv_minor = dv & 0xFF;
  int win_major = win & 0xFF, win_minor = win >> 8;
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
      return {Format("OS/2 %d.%02d", dos_major / 10, dos_minor),
              Format("OS/2 %d.%2.2d:", dos_major / 10, dos_minor)};
    default:
      return {"(UNKNOWN)", "UNKNOWN"};
  }
}

void ShowMultitasker(Run& run) {
  uint16_t win = 0, dv = 0;
  if (run.multitasker) {
    win = get_win_version(run);
    dv = get_dv_version(run);
  }
  platform::DosVersion dos = platform::GetDosVersion();
  MultitaskerText text = DescribeMultitasker(run.multitasker, dv, win, dos.major, dos.minor);
  ShowField(StatusField::kFileSharing, text.screen);
  run.Log("   Multitasker being used is: %s", text.log.c_str());
}
