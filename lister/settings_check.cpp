// The lister's check of VANTRIX.INI (the editor makes a new one when it fails), its reader, and the /*
// settings report.
#include "lister/settings_check.h"

#include <memory>
#include <string>

#include "common/existence.h"
#include "common/format.h"
#include "common/shutdown.h"
#include "common/textfile.h"
#include "lister/child_programs.h"

// Tests the settings file in stages, existence, opening, revision, then line count, and at the
// first failure logs it and runs the editor through ExecuteCFG. It returns after that without
// testing the new file. ReadConfigFile opens the file afresh and fills the IniRec that
// DisplayINIvalues reports; it checks only that the file opens, so it counts on CheckConfigFile
// having run first.
void CheckConfigFile(RunLog& log) {
  if (!FileExist(log, kIniName)) {
    log.Log("\xFA\xF9> VANTRIX.INI is missing -- auto-executing VTXCFG program.");
    ExecuteCFG(log, true);
    return;
  }
  std::unique_ptr<TextLineReader> reader = TextLineReader::Open(kIniName);
  if (!reader) {
    log.Log("\xFA\xF9> Unable to open VANTRIX.INI -- auto-executing VTXCFG program.");
    ExecuteCFG(log, true);
    return;
  }
  std::string first;
  // On an empty file Next fails and the number is not looked at.
  if (!reader->Next(&first) || static_cast<int16_t>(AtoL(first)) != kIniRevision) {
    // The file is closed before the editor starts, because the editor writes a new one under the
    // same name.
    reader.reset();
    log.Log("\xFA\xF9> VANTRIX.INI is old -- auto-executing VTXCFG program.");
    ExecuteCFG(log, true);
    return;
  }
  // The lines are counted from the start again; past 20 the count is wrong however long the file.
  reader->Rewind();
  // Asking for one line too many tells a longer file from a right one: 21 lines come back instead
  // of 20.
  const size_t count = ReadIniLines(*reader, kIniLines + 1).size();
  reader.reset();
  if (count != kIniLines) {
    log.Log("\xFA\xF9> VANTRIX.INI is the wrong size -- auto-executing VTXCFG program.");
    ExecuteCFG(log, true);
  }
}

void ReadConfigFile(IniRec& INI) {
  std::unique_ptr<TextLineReader> reader = TextLineReader::Open(kIniName);
  if (!reader) throw Ending(Reason::kSettingsUnreadable);
  ApplyIniLines(INI, ReadIniLines(*reader, kIniLines));
}

void DisplayINIvalues(RunLog& log, const IniRec& ini) {
  auto on = [](bool flag) { return flag ? "ON" : "OFF"; };
  log.Log("\n(!) VANTRIX.INI revision date: %u", 1030u);
  log.Log("(!) Default inclusion file   : %s", ini.IFile.c_str());
  log.Log("(!) Default output file      : %s", ini.OutFile.c_str());
  // The step through uint16_t keeps a negative value to four hex digits: -8 prints as 0xfff8.
  for (int i = 0; i < 4; ++i)
    log.Log("(!) COM%d base address        : %#x", i + 1, static_cast<unsigned>(static_cast<uint16_t>(ini.COM[i])));
  log.Log("(!) Log file entries are     : %s", on(ini.OkLogEntry));
  // Quiet is stored the other way round, so it is negated here.
  log.Log("(!) Screen updating is       : %s", on(!ini.Quiet));
  log.Log("(!) File sharing is          : %s", on(ini.Share));
  log.Log("(!) FILES.BBS creation is    : %s", on(ini.FileBBS));
  log.Log("(!) Directory information is : %s", on(ini.Verbatum));
  log.Log("(!) Strip high/low ASCII is  : %s", on(ini.HighASCII));
  log.Log("(!) Include WWIV color codes : %s", on(ini.WWIV));
  log.Log("(!) Extended descriptions are: %s", on(ini.Extended));
  log.Log("(!) Long file information is : %s", on(ini.LongForm));
  log.Log("(!) Check DOS file existance : %s", on(ini.Xistance));
  log.Log("(!) Check DOS file size      : %s", on(ini.GetRealSize));
  log.Log("(!) Include GIF resolutions  : %s\n", on(ini.GIFresolution != 0));
}

