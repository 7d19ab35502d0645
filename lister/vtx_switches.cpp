// The switch parser: every switch that acts in command-line order.
#include <cctype>
#include <cstdint>

#include "common/format.h"
#include "common/strings.h"
#include "lister/run.h"
#include "platform/dos_paths.h"
#include "platform/out_file.h"
#include "platform/probes.h"
#include "platform/signals.h"

namespace {

constexpr size_t kFilesBbsNameLimit = 12;
constexpr size_t kCdromDriveLimit = 10;

// A file name longer than its field is refused, not cut to the name of another file.
bool NameFits(Run& run, const char* which, const std::string& name, size_t limit) {
  // A name of exactly the limit passes, and a refusal is only logged here. What follows is up to
  // the caller: SwitchA ends the run, while SwitchF, SwitchI and SwitchO return and leave the
  // earlier setting in force.
  if (name.size() <= limit) return true;
  run.Log("ERR: %s file name is longer than %u characters: %s", which, static_cast<unsigned>(limit), name.c_str());
  return false;
}

// A decimal number that saturates instead of wrapping: blanks, a sign, digits.
int64_t SaturatingNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  // One sign at most is taken, and text with no digit after it gives 0, so "--5" and "X" both come
  // out as 0. Anything after the digits is ignored: "12X" is 12.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t v = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    // Once v reaches 2^40 further digits are passed over without being added, so v stays below
    // about 2^44 and cannot overflow. The result is then no longer the number typed, but it is
    // still far above the limits the callers test against.
    if (v < (int64_t{1} << 40)) v = v * 10 + (s[i] - '0');
    ++i;
  }
  return negative ? -v : v;
}

// Gives back the new value, so a log line built around the call tells the state after the toggle.
bool Flip(bool& flag) { return flag = !flag; }

// Two forms. "/A!NAME" builds an inclusion file and ends the run with code 0; "/ANAME" builds one,
// makes it the inclusion file of this run and goes on. Without a name both use VANTRIX.INC.
void SwitchA(Run& run, const std::string& value) {
  if (!value.empty() && value[0] == '!') {
    std::string name = value.size() > 1 ? value.substr(1) : "VANTRIX.INC";
    // A refused name builds nothing: the run ends as a failed build does.
    if (!NameFits(run, "/A!", name, kFileNameLimit))
      run.bye(13, "Error creating %s -- inclusion file.", name.c_str());
    run.Log("/A! (Created new inclusion file called %s)", name.c_str());
    if (!CreateInclusionFile(run, name)) run.bye(13, "Error creating %s -- inclusion file.", name.c_str());
    run.bye(0, "Created new inclusion file called %s", name.c_str());
  }
  if (!NameFits(run, "/A", value, kFileNameLimit)) run.bye(13, "Error creating %s -- inclusion file.", value.c_str());
  run.INI.IFile = value.empty() ? "VANTRIX.INC" : value;
  // An earlier /I: may have left its temporary file here, which would no longer match the IFile
  // just set.
  run.IncFileOnDisk.clear();
  run.Log("/A (Created new inclusion file called %s)", run.INI.IFile.c_str());
  if (!CreateInclusionFile(run, run.INI.IFile))
    run.bye(13, "Error creating %s -- inclusion file.", run.INI.IFile.c_str());
}

void SwitchD(Run& run, const std::string& value) {
  // The D is already taken off, so "/DEBUG" arrives as "EBUG". It has to be tested first, or E
  // would be read as the sub-letter and "BUG" as its value.
  if (value == "EBUG") {
    run.OkDebug = 1;
    run.Log("/DEBUG -- Turning DEBUG information ON.");
    return;
  }
  if (value.empty()) return;
  char c = value[0];
  std::string v = value.substr(1);
  run.Log("/D%c switch (DSL/DAR checking)", c);
  if (v.empty()) {
    if (c == 'S' || c == 'A')
      run.Log("ERR: /D%c was used, but no value was specified", c);
    else
      run.Log("ERR: /D%c was used.  Only /DSx and /DAx are valid", c);
    return;
  }
  if (c == 'S') {
    int64_t level = SaturatingNumber(v);
    // The range is tested on the 64-bit number, before the narrowing: 256 cast to eight bits would
    // pass as 0.
    if (level < 0 || level > 255) run.bye(11, "DSL entered was not between 0 and 255!");
    run.DSL = static_cast<uint8_t>(level);
    run.Log("   Including directories with DSL > %u", static_cast<unsigned>(run.DSL));
  } else if (c == 'A') {
    char letter = v[0];
    if (letter < 'A' || letter > 'P') run.bye(12, "DAR entered was not between A and P!");
    // Letters map to bits from the bottom up: A is 0x0001, C is 0x0004 and P is 0x8000, so the
    // sixteen letters just fill the field. Only the first character of the value is looked at.
    run.DAR = static_cast<uint16_t>(1u << (letter - 'A'));
    run.Log("   Including directories with DAR %c", letter);
  } else {
    run.Log("ERR: /D%c was used.  Only /DSx and /DAx are valid", c);
  }
}

void SwitchF(Run& run, const std::string& value) {
  // Turning the lists on with a name that does not fit changes nothing; turning them off ignores it.
  if (!run.INI.FileBBS && value != "F" && !NameFits(run, "/F", value, kFilesBbsNameLimit)) return;
  run.INI.FileBBS = !run.INI.FileBBS;
  if (!run.INI.FileBBS) {
    run.Log("/F toggle (Turning off FILES.BBS type file creation)");
    return;
  }
  // "/FF" stands for the fixed name FILES.BBS, and "/FLIST.TXT" puts a LIST.TXT in each directory.
  // A bare "/F" leaves the name empty, which FilesBBSName takes as the order to name each list
  // after the directory's data file.
  if (value == "F")
    run.FileBBSname = "FILES.BBS";
  else
    run.FileBBSname = value;
  run.Log("/F toggle (Creating FILES.BBS type files.)");
  if (run.FileBBSname.empty())
    run.Log("   Using DATA file for files' names.");
  else
    run.Log("   Using %s for file names.", run.FileBBSname.c_str());
}

// "/I:NAME" writes a temporary inclusion file whose one line is NAME; "/INAME" takes an inclusion
// file that must already exist. Whichever comes last on the command line decides IFile and
// IncFileOnDisk together.
void SwitchI(Run& run, const std::string& value) {
  if (!value.empty() && value[0] == ':') {
    std::string name = value.substr(1);
    if (name.empty()) run.bye(15, "/I: was used, but no filename was specified!");
    // IFile keeps the common name, while IncFileOnDisk holds the name really used on disk. The two
    // must be set together.
    run.INI.IFile = kTempIncName;
    // A name of this run's own: runs on two nodes at once never read or remove each other's file.
    run.TempIncFile = dosfs::OwnFileName(kTempIncName);
    run.IncFileOnDisk = run.TempIncFile;
    // Set up before the file is created, so there is no moment at which the file exists without
    // its remover. A second /I: in the same run keeps the first remover.
    if (!run.TempIncRemover) {
      std::string host = dosfs::HostPath(run.TempIncFile).value_or(run.TempIncFile);
      run.TempIncRemover = std::make_unique<platform::RemovedOnFatalSignal>(host);
    }
    auto f = TextFile::Create(run.TempIncFile);
    if (!f) run.bye(14, "Could not open temp. file!");
    f->Put(name);
    f->Put("\n");
    if (!f->Commit()) {
      run.Log("ERR: Error writing %s!", kTempIncName);
      run.bye(14, "Could not open temp. file!");
    }
    run.Log("/I: switch (use datafile)");
    run.Log("   Using %s as data file to process.", name.c_str());
    return;
  }
  if (value.empty()) run.bye(16, "/I switch (no filename specified)");
  std::string name = value;
  // "MYLIST" becomes "MYLIST.INC", and a name with a dot in it stays as typed. The length is
  // tested after this, so the added extension counts towards the limit.
  if (name.find('.') == std::string::npos) name += ".INC";
  if (!NameFits(run, "/I", name, kFileNameLimit)) return;
  run.INI.IFile = name;
  run.IncFileOnDisk.clear();
  if (!FileExist(run, run.INI.IFile))
    run.bye(17, "Cound not find the /I specified file (%s)!", run.INI.IFile.c_str());
  run.Log("/I switch (Use other inclusion file)");
  run.Log("   Using %s for inclusion file name.", run.INI.IFile.c_str());
}

void SwitchK(Run& run, const std::string& value) {
  if (value.size() > 12) run.bye(10, "Invalid file mask, filename too long.");
  run.FileMaskName = value.empty() ? "*.*" : value;
  ParseFileName(run.FileMaskName);
  run.Log("/K switch (Use file mask: %s)", run.FileMaskName.c_str());
}

void SwitchN(Run& run, const std::string& value) {
  // The cutoff is kept as seconds in 32 bits, so this is the largest whole day count that fits:
  // 4294967295 / 86400 gives 49710, and one day more would wrap round to a very short period.
  constexpr uint32_t kMaxDays = UINT32_MAX / 86400u;
  if (value.empty()) {
    // Fourteen days in seconds, 14 * 86400, for a bare "/N".
    run.NewFileDate = 1209600;
  } else {
    int64_t days = SaturatingNumber(value);
    if (days < 0) {
      run.Log("ERR: /N%s was used, but a day count cannot be negative", value.c_str());
      return;
    }
    if (days > kMaxDays) {
      run.Log("ERR: /N%s was used, cutting the day count to %u", value.c_str(), kMaxDays);
      days = kMaxDays;
    }
    // The count lies between 0 and kMaxDays by now, so neither the cast nor the product can lose
    // anything. "/N0" stores 0, for which the report writer prints no age line.
    run.NewFileDate = static_cast<uint32_t>(days) * 86400u;
  }
  run.Log("/N switch (Limit file report by date)");
  run.Log("   Using %u for newest file cutoff date", run.NewFileDate / 86400u);
}

void SwitchO(Run& run, const std::string& value) {
  if (value.empty()) {
    run.Log("/O switch (Used, but NO path was specified, using default)");
    return;
  }
  if (!NameFits(run, "/O", value, kFileNameLimit)) return;
  run.INI.OutFile = value;
  run.Log("/O switch (Use {different} output file)");
  run.Log("   Using %s for output file name.", run.INI.OutFile.c_str());
}

void SwitchR(Run& run, const std::string& value) {
  if (value.empty()) {
    run.Log("ERR: /R was used, but no drive(s) were specified.");
    return;
  }
  // Each character is one drive, so "/RDEF" marks D, E and F. A second /R replaces the drives of
  // the first; it does not add to them.
  run.CDROMdrive = value.substr(0, kCdromDriveLimit);
  size_t n = run.CDROMdrive.size();
  run.Log("/R switch (specify CD-ROM drives)");
  if (value.size() > kCdromDriveLimit)
    run.Log("ERR: /R takes at most %u drives, %s not marked as CD-ROM.", static_cast<unsigned>(kCdromDriveLimit),
            value.substr(kCdromDriveLimit).c_str());
  run.Log("   Setting up for %d manually specified CD-ROM drive%s.", static_cast<int>(n), n == 1 ? "" : "s");
  for (char c : run.CDROMdrive) run.Log("***Marking drive %c as CD-ROM.", c);
}

void SwitchW(Run& run, const std::string& value) {
  run.INI.WWIV = !run.INI.WWIV;
  run.Log("/W toggle (%s WWIV color codes)", run.INI.WWIV ? "Use" : "Do not use");
  // Switching the codes off leaves the table as it is for now; SettleColors empties it after the
  // last switch.
  if (!run.INI.WWIV) return;
  if (!value.empty()) {
    run.Log("   Using %s custom color file.", value.c_str());
    std::unique_ptr<TextLineReader> reader = TextLineReader::Open(value, 10);
    if (!reader) run.bye(18, "/W specified filename (%s) not found", value.c_str());
    std::string line;
    reader->Next(&line);
    line = std::string(CString(line));
    line = line.substr(0, line.find_first_of("\r\n"));
    // The character at position k is the code for colour k, and positions past the end of the line
    // get their own digit. A line "75" gives 7 for colour 0, 5 for colour 1, then 2 to 9 as
    // normal.
    for (int k = 0; k < 10; ++k)
      run.Color[k] = std::string(1, kColorByte) +
                     (static_cast<size_t>(k) < line.size() ? line[static_cast<size_t>(k)] : static_cast<char>('0' + k));
  } else {
    for (int k = 0; k < 10; ++k) run.Color[k] = std::string(1, kColorByte) + static_cast<char>('0' + k);
    run.Log("   Using normal colors.");
  }
  run.Log("   The WWIV colors being used session are:");
  for (unsigned k = 0; k < 10; ++k)
    run.Log("\xAF\xAF\xAF" "Color %u is this: %sX", k, run.Color[k].c_str());
}

// The colour table follows the WWIV flag as the switches leave it: the normal colours when it is on and
// no /W filled the table, the table as /W filled it, or no codes at all when it is off.
void SettleColors(Run& run) {
  for (int k = 0; k < 10; ++k) {
    if (!run.INI.WWIV)
      run.Color[k].clear();
    else if (run.Color[k].empty())
      run.Color[k] = std::string(1, kColorByte) + static_cast<char>('0' + k);
  }
}

}  // namespace

// Arguments act from left to right on the settings already in run.INI, so a toggle given twice
// cancels itself and a later value replaces an earlier one. Arguments without a leading slash are
// passed over, and letters match in upper case only.
void ParseSwitches(Run& run) {
  for (const std::string& arg : run.args) {
    if (arg.empty() || arg[0] != '/') continue;
    if (arg.size() < 2) continue;
    char letter = arg[1];
    // The value follows its letter with nothing between: "/N7" gives "7", and "/N" gives an empty
    // string.
    std::string value = arg.substr(2);
    IniRec& ini = run.INI;
    switch (letter) {
      case '!':
        run.IgnoreCD = true;
        run.Log("/! switch (Ignore listing CD-ROM directories).");
        break;
      case '+':
        run.Append = true;
        run.Log("/+ switch (Append this file to last one)");
        break;
      case '2':
        run.Log("/2 toggle (%s file sharing)", Flip(ini.Share) ? "Enable" : "Disable");
        break;
      case 'A':
        SwitchA(run, value);
        break;
      case 'D':
        SwitchD(run, value);
        break;
      case 'E':
        run.Log("/E toggle (%s extended descriptions)", Flip(ini.Extended) ? "Include" : "Do not include");
        break;
      case 'F':
        SwitchF(run, value);
        break;
      case 'G':
        // Flip needs a bool, so here the low bit is turned over instead: 0 becomes 1 and 1 becomes
        // 0.
        ini.GIFresolution ^= 1;
        run.Log("/G toggle (%s GIF size and color)", ini.GIFresolution ? "Get" : "Do not get");
        break;
      case 'H':
        run.Log("/H toggle (%s high ASCII)", Flip(ini.HighASCII) ? "Stripping" : "Leaving");
        break;
      case 'I':
        SwitchI(run, value);
        break;
      case 'K':
        SwitchK(run, value);
        break;
      case 'M':
        run.Log("/M toggle (%s long form file information)", Flip(ini.LongForm) ? "Include" : "Do not include");
        break;
      case 'N':
        SwitchN(run, value);
        break;
      case 'O':
        SwitchO(run, value);
        break;
      case 'Q':
        run.Log("/Q toggle (%s screen updating)", Flip(ini.Quiet) ? "No" : "Yes");
        break;
      case 'R':
        SwitchR(run, value);
        break;
      case 'V':
        run.Log("/V toggle (%s long directory information)", Flip(ini.Verbatum) ? "Include" : "Do not include");
        break;
      case 'W':
        SwitchW(run, value);
        break;
      case 'X':
        run.Log("/X toggle (%s for physical file existence)", Flip(ini.Xistance) ? "Check" : "Do not check");
        break;
      case 'Z':
        run.Log("/Z toggle (Use file's %s size.)", Flip(ini.GetRealSize) ? "DOS" : "WWIV");
        break;
      default:
        break;  // ".", "L", "*", "?", "C" act at their own steps; other letters mean nothing
    }
  }
  // Has to wait for the last switch, as a later /W can undo an earlier one. With the flag off at
  // the start, "/W /W" fills the table and then turns the codes off, and this call empties it
  // again.
  SettleColors(run);
}
