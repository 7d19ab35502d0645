// File existence, child programs, the BBS configuration loader, the GIF reader, screens and progress.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>

#include "common/format.h"
#include "common/output.h"
#include "lister/run.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/folder_cache.h"
#include "platform/in_file.h"
#include "platform/shell.h"

// Answers whether files exist, runs child programs, loads CONFIG.DAT, reads GIF sizes and draws
// the progress bar. Existence checks and child programs report errors through SystemError, which
// writes to the run's log, and return 0 on failure so that the caller decides whether to end the
// run. A missing file with .EXT in its name gives 0 without a log entry.
uint8_t ExistenceResult(Run& run, std::string_view name, int error) {
  if (error == 0) return 1;
  if (name.find(".EXT") == std::string_view::npos) SystemError(run, error, name);
  return 0;
}

uint8_t FileExist(Run& run, std::string_view name) { return ExistenceResult(run, name, dosfs::Attributes(name)); }

uint8_t ListedFileExist(Run& run, std::string_view name) {
  return ExistenceResult(run, name, dosfs::ListedAttributes(name));
}

// Codes outside these cases log nothing, so a caller that needs a message for them must write its
// own.
void SystemError(Run& run, int error, std::string_view file) {
  std::string f(file);
  switch (error) {
    case ENOENT:
      run.Log("ERR: Vantrix could not locate %s!", f.c_str());
      break;
    case EACCES:
      run.Log("ERR: Permission to access %s denied!", f.c_str());
      break;
    case ENOMEM:
      run.Log("ERR: %s requires more memory free to run!", f.c_str());
      break;
    case E2BIG:
      run.Log("ERR: Vantrix system error (ARGLIST). Please notify Orlath!");
      break;
    case ENOEXEC:
      run.Log("ERR: Vantrix system error (NOEXEC). Please notify Orlath!");
      break;
    default:
      break;
  }
}

// Returns 1 when the command ran without a launch error. On failure it also closes the run's
// files, so a caller cannot go on writing to them.
uint8_t SystemExecute(Run& run, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string command = VFormat(format, args);
  va_end(args);
  if (command.size() > 160) command.resize(160);
  if (run.OkDebug) run.Debug("%s", command.c_str());
  std::optional<std::string> comspec = platform::Comspec();
  // A missing COMSPEC is reported as ENOENT, with the command as the name in the message.
  int error = comspec ? platform::RunThroughComspec(*comspec, command) : ENOENT;
  if (error != 0) {
    SystemError(run, error, command);
    run.CloseAllFiles();
    // Set last, because logging and closing files can change errno.
    errno = error;
    return 0;
  }
  return 1;
}

uint8_t ReadConfigDat(Run& run) {
  if (!FileExist(run, "CONFIG.DAT")) {
    run.Log("Could not find CONFIG.DAT -- please run from main BBS directory!");
    return 0;
  }
  // A run on another node may hold it for the moment it takes to read it: as DOS does with a
  // sharing violation, the open is tried again a few times before it counts as failed.
  int error = 0;
  auto f = dosfs::InFile::Open("CONFIG.DAT", dosfs::Sharing::DenyReadWrite, &error);
  // Only EACCES is retried, so other errors fail at once. The worst case is four opens and about
  // 30 ms of waiting.
  for (int retry = 0; retry < 3 && !f && error == EACCES; ++retry) {
    platform::PauseMs(10);
    f = dosfs::InFile::Open("CONFIG.DAT", dosfs::Sharing::DenyReadWrite, &error);
  }
  if (!f) return 0;
  run.syscfg = DecodeConfigRec(f->ReadAll(kConfigRecSize));
  return 1;
}

namespace {
// Two bytes, low first; bytes past the end read as FFh.
uint16_t GIFsizes(const dosfs::InFile& f, uint64_t offset) {
  uint8_t b[2] = {0xFF, 0xFF};
  f.ReadAt(offset, b, 2);
  // Bytes 40h 01h give 1 * 256 + 64 = 320.
  return static_cast<uint16_t>(b[1] * 256 + b[0]);
}
}  // namespace

// Gives text such as "(320x200 -- 256 colors)", or "!!!" when the file cannot be opened or lacks a
// GIF signature.
std::string GetGIFres(Run& run, std::string_view file_name) {
  std::string name(file_name);
  auto f = dosfs::InFile::Open(file_name, dosfs::Sharing::Compatibility);
  if (!f) {
    run.Log("ERR: Could not open %s to get GIF resolution", name.c_str());
    return "!!!";
  }
  char sig[6] = {};
  size_t got = f->ReadAt(0, sig, 6);
  // The view covers only the bytes read, so a file shorter than six bytes fails the comparison.
  std::string_view s(sig, got);
  if (s != "GIF87a" && s != "GIF89a") {
    run.Log("ERR: %s is not a GIF file!", name.c_str());
    return "!!!";
  }
  unsigned width = GIFsizes(*f, 6);
  unsigned height = GIFsizes(*f, 8);
  uint8_t packed = 0xFF;
  f->ReadAt(10, &packed, 1);
  // The low three bits plus one are the bits per colour: F7h gives 7, so 1 << 8 = 256. A missing
  // byte keeps the preset FFh and also gives 256.
  int colors = 1 << ((packed & 7) + 1);
  return FormatCut(80, "(%ux%u -- %d colors)", width, height, colors);
}

// Draws one of ten cells whenever current reaches a new step, so it relies on being called for
// each item in turn.
void Progress(int16_t color, int16_t row, int16_t line, int16_t current, int16_t total) {
  static const char kBar[] = "\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0";
  if (total == 0) return;
  // Below 10 the step would be 0 and the remainder a division by zero, so the whole bar is drawn
  // at once.
  if (total < 10) {
    crlt(static_cast<uint8_t>(color), row, line, "%s", kBar);
    return;
  }
  int step = total / 10;
  if (current >= 1 && (current - 1) % step == 0) {
    int k = (current - 1) / step;
    // With a total of 25 the step is 2: items 1, 3 and so on to 19 fill cells 0 to 9, and item 21
    // would give cell 10, which is skipped.
    if (k < 10) crlt(static_cast<uint8_t>(color), row + k, line, "%s", "\xF0");
  }
}
