// The run's options: the settings file's values and the selections the switches make. The start-up
// and the switch parser make them; once the switches are parsed they are read-only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/settings.h"

struct Options {
  IniRec INI;
  std::vector<std::string> args;  // the command-line arguments, upper-cased
  std::string CLS;                // the letter after "/" of every switch, in order
  bool IgnoreCD = false;          // /!: skip directories flagged as CD-ROM
  bool Append = false;            // /+: append to the report
  uint8_t DSL = 0;                // /DS: the lowest security level listed, 0 for any
  uint16_t DAR = 0;               // /DA: the access letter as a bit mask, 0 for any
  std::string CDROMdrive;         // /R: drive letters whose directories count as CD-ROM
  std::string FileMaskName;       // /K: the mask in the stored 12-character form, empty for none
  std::string FileBBSname;        // /F: the name of each FILES.BBS list, empty for the data-file name
  uint32_t NewFileDate = 0;       // /N: the oldest age listed in seconds, 0 for any
  std::string Color[10];          // /W: the colour codes the report inserts, empty for none
  std::string ChainFileName;      // the chain file of a run for a caller
  // The inclusion file the pass reads when it is not INI.IFile itself (the run's own VANTRIX.$$$).
  std::string IncFileOnDisk;
  std::string HtmlList;  // --html: the HTML list written beside the report, empty for none
  std::string JsonList;  // --json: the JSON list written beside the report, empty for none
};
