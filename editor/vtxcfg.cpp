// VTXCFG, the settings editor. This build has no interactive form yet: it starts from the defaults,
// reads an existing VANTRIX.INI, saves when no valid file was found (as quitting the form does), logs
// its block in VANTRIX.LOG and ends.
#include <string>

#include "common/format.h"
#include "common/settings.h"
#include "common/textfile.h"
#include "platform/clock.h"
#include "platform/dosfs.h"

namespace {
constexpr const char* kEditorVersion = "VTXconfig v1.10";
constexpr const char* kLogTime = "%B %d, %Y at %H:%M.%S";
}  // namespace

int main(int argc, char** argv) {
  IniRec ini;
  SetDefaults(ini);
  auto log = TextFile::Append("VANTRIX.LOG");
  auto write_log = [&](const std::string& line) {
    if (!log || !ini.OkLogEntry) return;
    log->Put(line.size() > 160 ? line.substr(0, 160) : line);
    log->Put("\n");
  };
  write_log(Format("\n[%s log opened: %s]", kEditorVersion,
                   platform::FormatLocal(kLogTime, platform::Now()).c_str()));
  bool debug = dosfs::Attributes("DEBUG.XXX") == 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    for (char& c : arg) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (arg == "/DEBUG") debug = true;
  }

  bool must_save = true;
  if (dosfs::Attributes(kIniName) == 0) {
    EditorReadConfigFile(ini, write_log);
    must_save = dosfs::Attributes(kIniName) != 0;
  }
  int status = 0;
  if (must_save && !EditorWriteConfigFile(ini)) {
    write_log("Cannot create VANTRIX.INI -- Unknown cause!");
    write_log("!!! Shutting down: Reason #33 - Could not create VANTRIX.INI");
    status = 33;
  }
  if (debug) write_log("DEBUG: Memory left @ end: 0k (FCL) 0k (CL)");
  std::string closing = status ? "[Log file closed (error): %B %d, %Y at %H:%M.%S]"
                               : "[Log file closed (finished): %B %d, %Y at %H:%M.%S]";
  write_log(platform::FormatLocal(closing.c_str(), platform::Now()));
  if (log) log->Commit();
  return status;
}
