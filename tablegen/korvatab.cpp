// KORVATAB: writes the archiver table VANTRIX.DAT (a header record and 13 archiver records).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/long_options.h"
#include "platform/tty.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTableFile = "VANTRIX.DAT";
constexpr const char* kQuietMarker = "$.$";

// ArchiverRec: seven NUL-terminated texts at fixed offsets, zero-filled.
constexpr int kRecordSize = 51;
constexpr int kFieldCount = 7;
struct Field {
  int offset;
  int width;
};
constexpr Field kFields[kFieldCount] = {
    {0, 4},    // Extension
    {4, 13},   // UnpackProgram
    {17, 6},   // UnpackSwitches
    {23, 6},   // UnpackSwitches2
    {29, 13},  // PackProgram
    {42, 3},   // PackSwitches
    {45, 6},   // PackSwitches2
};

// CP437 text: E1 is the sharp s.
constexpr const char* kVantrixVersion = "v17\xE1" "1";

constexpr int kRecordCount = 14;
constexpr const char* kRows[kRecordCount][kFieldCount] = {
    {"ZEL", "VANTRIX", kVantrixVersion, "v1.20", "CULLMOR", "1", ">13<"},
    {"ZIP", "PKUNZIP.EXE", "-E", "-E -O", "PKZIP.EXE", "-A", "-U"},
    {"ARJ", "ARJ.EXE", "E", "E -Y", "ARJ.EXE", "A", "U"},
    {"LZH", "LHA.EXE", "E", "E /F", "LHA.EXE", "A", "U"},
    {"UC2", "UC.EXE", "ES -F", "E -F", "UC.EXE", "A", "A"},
    {"RAR", "RAR.EXE", "E", "E -Y", "RAR.EXE", "A", "U"},
    {"HAP", "PAH3.EXE", "E", "E", "HAP3.EXE", "A", "A"},
    {"ARC", "PKXARC.COM", "-E", "-R", "PKARC.COM", "A", "U"},
    {"PAK", "PKUNPAK.EXE", "", "-R", "PKPAK.EXE", "A", "U"},
    {"DWC", "DWC.EXE", "E", "EW", "DWC.EXE", "A", "U"},
    {"HPK", "HPACK.EXE", "X", "X -OA", "HPACK.EXE", "A", "U"},
    {"HYP", "HYPER.EXE", "-X", "-XO", "HYPER.EXE", "-A", "-U"},
    {"SQZ", "SQZ.EXE", "X", "X -O1", "SQZ.EXE", "A", "U"},
    {"ZOO", "ZOO.EXE", "x", "xO", "ZOO.EXE", "a", "au"},
};

constexpr bool TextsFitTheirFields() {
  for (const auto& row : kRows) {
    for (int f = 0; f < kFieldCount; ++f) {
      int len = 0;
      while (row[f][len] != '\0') ++len;
      if (len >= kFields[f].width) return false;
    }
  }
  return kFields[kFieldCount - 1].offset + kFields[kFieldCount - 1].width == kRecordSize;
}
static_assert(TextsFitTheirFields(), "every text needs room for its terminator");

constexpr int kTableSize = kRecordCount * kRecordSize;

// Record i goes at byte i * 51, each field's text at its offset, every other byte zero.
void BuildTable(unsigned char (&table)[kTableSize]) {
  for (auto& b : table) b = 0;
  for (int r = 0; r < kRecordCount; ++r) {
    unsigned char* rec = table + r * kRecordSize;
    for (int f = 0; f < kFieldCount; ++f) {
      const char* text = kRows[r][f];
      for (int i = 0; text[i] != '\0'; ++i) rec[kFields[f].offset + i] = static_cast<unsigned char>(text[i]);
    }
  }
}

bool Exists(const char* name) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(name, ec));
}

// DOS cannot delete or overwrite a read-only file (no owner write bit) or a directory.
bool TargetReplaceable() {
  std::error_code ec;
  fs::file_status st = fs::status(kTableFile, ec);
  if (!fs::exists(st)) return true;
  if (!fs::is_regular_file(st)) return false;
  return (st.permissions() & fs::perms::owner_write) != fs::perms::none;
}

// Creates a new temporary file beside the table and names it; null on failure.
std::FILE* CreateTemporary(std::string& name) {
  for (int n = 0; n < 100; ++n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "VANTRIX.~%02d", n);
    errno = 0;
    std::FILE* f = std::fopen(buf, "wbx");
    if (f) {
      name = buf;
      return f;
    }
    if (errno != EEXIST) break;
  }
  return nullptr;
}

// Closes f in every case; false on any write error, including the final flush.
bool WriteRecords(std::FILE* f) {
  unsigned char table[kTableSize];
  BuildTable(table);
  bool ok = std::fwrite(table, 1, kTableSize, f) == static_cast<size_t>(kTableSize);
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

bool WriteTable() {
  if (!TargetReplaceable()) return false;
  std::string tmp;
  std::FILE* f = CreateTemporary(tmp);
  if (!f) return false;
  std::error_code ec;
  if (WriteRecords(f)) {
    fs::rename(tmp, kTableFile, ec);
    if (!ec) return true;
  }
  fs::remove(tmp, ec);
  return false;
}

// The terminal is UTF-8; the only non-ASCII byte shown is the CP437 sharp s.
std::string ForTerminal(const char* cp437) {
  std::string out;
  for (const char* p = cp437; *p; ++p) {
    if (*p == '\xE1')
      out += "\xC3\x9F";
    else
      out += *p;
  }
  return out;
}

void PrintBanner() {
  if (platform::StdoutIsTerminal()) std::fputs("\x1b[2J\x1b[H", stdout);
  std::string vantrix = "Vantrix " + ForTerminal(kVantrixVersion);
  std::printf("\n%s <> %s <> %s <> VANTRIX.DAT creator\n", vantrix.c_str(), "Cullmor v1.20", "Renuvo v1.10");
}

void PrintSummary() {
  std::error_code ec;
  std::uintmax_t size = fs::file_size(kTableFile, ec);
  long long length = ec ? 0 : static_cast<long long>(size);
  int archivers = static_cast<int>(length / kRecordSize) - 1;
  std::printf("\r\n%d archivers are supported by this VANTRIX.DAT file.\r\n", archivers);
  std::fputs("\n\rDone creating new VANTRIX.DAT file!\r\n", stdout);
}

enum LongOption { kHelpOption, kVersionOption };

constexpr longopt::Option kLongOptions[] = {
    {kHelpOption, "help", "", "show this help and end"},
    {kVersionOption, "version", "", "show the version and end"},
};

constexpr const char* kUsageHead =
    "Usage: KORVATAB\n"
    "       KORVATAB --help | --version\n"
    "Writes the archiver table VANTRIX.DAT in the current folder, the BBS main\n"
    "folder: a header record and 13 archiver records, replacing any old table. It\n"
    "prints a banner and a summary unless a file named $.$ is in the folder. No\n"
    "other program reads the table. Exit status 0 when the table was written, 1 when\n"
    "it could not be.\n"
    "\n"
    "Long options:\n";

// Long options end the program before anything is read or written; no other argument is read.
int LongOptions(int argc, char** argv) {
  longopt::Parsed parsed = longopt::Parse(kLongOptions, argc, argv);
  if (!parsed.error.empty()) return longopt::Refuse("KORVATAB", parsed.error);
  for (const longopt::Given& option : parsed.given) {
    switch (option.id) {
      case kHelpOption: {
        std::string text = kUsageHead + longopt::Describe(kLongOptions) + "\n" +
                           longopt::WhereTheDocsAre("KORVATAB(1), VANTRIX(1)");
        std::fputs(text.c_str(), stdout);
        return 0;
      }
      case kVersionOption:
        std::fputs(longopt::VersionLine("KORVATAB", "VANTRIX.DAT creator").c_str(), stdout);
        return 0;
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (int status = LongOptions(argc, argv); status >= 0) return status;
  const bool quiet = Exists(kQuietMarker);
  if (!quiet) PrintBanner();
  if (!WriteTable()) {
    std::fflush(stdout);
    return 1;
  }
  if (!quiet) PrintSummary();
  std::fflush(stdout);
  return 0;
}
