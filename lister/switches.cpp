// The switch parser: every switch that acts in command-line order.
#include "lister/switches.h"

#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/existence.h"
#include "common/format.h"
#include "common/shutdown.h"
#include "common/strings.h"
#include "common/textfile.h"
#include "lister/filenames.h"
#include "platform/dos_paths.h"
#include "platform/out_file.h"
#include "platform/signals.h"

namespace {

// Goes through the arguments once, left to right, and applies each switch to the Options as it is
// met, so a plain toggle given twice cancels out. ParseSwitches handles the short switches itself
// and passes the others to their own functions with a Parser, which bundles the caller's objects.
// A bad value is logged and then dropped or cut, or it throws an Ending, which stops the parsing
// with the earlier switches already applied. SettleColors comes after the loop, when the WWIV flag
// has its final value.
constexpr size_t kFilesBbsNameLimit = 12;
constexpr size_t kCdromDriveLimit = 10;

// A file name longer than its field is refused, not cut to the name of another file.
bool NameFits(RunLog& log, const char* which, const std::string& name, size_t limit) {
  // A name of exactly `limit` characters fits. On false, /F, /I and /O drop the switch and keep
  // the earlier setting, while /A ends the run.
  if (name.size() <= limit) return true;
  log.Log("ERR: %s file name is longer than %u characters: %s", which, static_cast<unsigned>(limit), name.c_str());
  return false;
}

// A decimal number that saturates instead of wrapping: blanks, a sign, digits.
int64_t SaturatingNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t v = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    // Once v reaches 2^40, further digits are read but not added. Twenty nines stop at thirteen,
    // far above the limits the callers test and far below overflow, so a huge number can't wrap
    // round into the valid range.
    if (v < (int64_t{1} << 40)) v = v * 10 + (s[i] - '0');
    ++i;
  }
  // Reading stops at the first character that is no digit: "30X" gives 30, and text without
  // leading digits gives 0.
  return negative ? -v : v;
}

// Returns the new value, so a log call can flip the flag and choose its wording in one expression.
bool Flip(bool& flag) { return flag = !flag; }

// What the switches change and use.
struct Parser {
  // References to the caller's objects: a Parser is good only during the ParseSwitches call that
  // made it.
  Options& options;
  RunLog& log;
  const ConfigRec& syscfg;
  OutputGuard& guard;
  TemporaryInclusion& temporary;
};

void SwitchA(Parser& p, const std::string& value) {
  // This form leaves by an exception in every case, even on success; that is how it builds the
  // file without running the lister. "/A!" builds VANTRIX.INC and "/A!MY.INC" builds MY.INC.
  if (!value.empty() && value[0] == '!') {
    std::string name = value.size() > 1 ? value.substr(1) : "VANTRIX.INC";
    // A refused name builds nothing: the run ends as a failed build does.
    if (!NameFits(p.log, "/A!", name, kFileNameLimit))
      throw Ending(Reason::kInclusionFileNotMade, {name});
    p.log.Log("/A! (Created new inclusion file called %s)", name.c_str());
    if (!CreateInclusionFile(p.syscfg, p.log, p.guard, name)) throw Ending(Reason::kInclusionFileNotMade, {name});
    throw Ending(Reason::kInclusionFileMade, {name});
  }
  if (!NameFits(p.log, "/A", value, kFileNameLimit)) throw Ending(Reason::kInclusionFileNotMade, {value});
  p.options.INI.IFile = value.empty() ? "VANTRIX.INC" : value;
  // An earlier /I: may have stored its temporary file here; clearing it drops that name in favour
  // of IFile.
  p.options.IncFileOnDisk.clear();
  p.log.Log("/A (Created new inclusion file called %s)", p.options.INI.IFile.c_str());
  if (!CreateInclusionFile(p.syscfg, p.log, p.guard, p.options.INI.IFile))
    throw Ending(Reason::kInclusionFileNotMade, {p.options.INI.IFile});
}

void SwitchD(Parser& p, const std::string& value) {
  // The D is already taken off, so /DEBUG arrives as "EBUG". It has to be tested first, or its E
  // would be reported as an unknown /D letter.
  if (value == "EBUG") {
    p.log.SetOkDebug(true);
    p.log.Log("/DEBUG -- Turning DEBUG information ON.");
    return;
  }
  if (value.empty()) return;
  char c = value[0];
  std::string v = value.substr(1);
  p.log.Log("/D%c switch (DSL/DAR checking)", c);
  if (v.empty()) {
    if (c == 'S' || c == 'A')
      p.log.Log("ERR: /D%c was used, but no value was specified", c);
    else
      p.log.Log("ERR: /D%c was used.  Only /DSx and /DAx are valid", c);
    return;
  }
  if (c == 'S') {
    int64_t level = SaturatingNumber(v);
    // The range is what the uint8_t can hold. /DS0 is accepted and means no limit, as Selected
    // skips the test for zero.
    if (level < 0 || level > 255) throw Ending(Reason::kDslOutOfRange);
    p.options.DSL = static_cast<uint8_t>(level);
    p.log.Log("   Including directories with DSL > %u", static_cast<unsigned>(p.options.DSL));
  } else if (c == 'A') {
    char letter = v[0];
    // Letters A to P stand for the 16 bits of DAR: A gives 1, C gives 4 and P gives 32768.
    // Characters after the first are ignored.
    if (letter < 'A' || letter > 'P') throw Ending(Reason::kDarOutOfRange);
    p.options.DAR = static_cast<uint16_t>(1u << (letter - 'A'));
    p.log.Log("   Including directories with DAR %c", letter);
  } else {
    p.log.Log("ERR: /D%c was used.  Only /DSx and /DAx are valid", c);
  }
}

void SwitchF(Parser& p, const std::string& value) {
  // Turning the lists on with a name that does not fit changes nothing; turning them off ignores it.
  if (!p.options.INI.FileBBS && value != "F" && !NameFits(p.log, "/F", value, kFilesBbsNameLimit)) return;
  p.options.INI.FileBBS = !p.options.INI.FileBBS;
  if (!p.options.INI.FileBBS) {
    p.log.Log("/F toggle (Turning off FILES.BBS type file creation)");
    return;
  }
  // /FF arrives as "F" and means the standard name. A plain /F leaves the name empty, which stands
  // for naming each list after its data file.
  if (value == "F")
    p.options.FileBBSname = "FILES.BBS";
  else
    p.options.FileBBSname = value;
  p.log.Log("/F toggle (Creating FILES.BBS type files.)");
  if (p.options.FileBBSname.empty())
    p.log.Log("   Using DATA file for files' names.");
  else
    p.log.Log("   Using %s for file names.", p.options.FileBBSname.c_str());
}

void SwitchI(Parser& p, const std::string& value) {
  if (!value.empty() && value[0] == ':') {
    std::string name = value.substr(1);
    if (name.empty()) throw Ending(Reason::kNoDataFileName);
    // IFile gets the common temporary name, while IncFileOnDisk below holds the name of the file
    // really written.
    p.options.INI.IFile = kTempIncName;
    // A name of this run's own: runs on two nodes at once never read or remove each other's file.
    TemporaryInclusion& temporary = p.temporary;
    temporary.name = dosfs::OwnFileName(kTempIncName);
    p.options.IncFileOnDisk = temporary.name;
    // Set up before the file is created, so there is no moment when a fatal signal could leave the
    // file without its guard.
    if (!temporary.remover) {
      std::string host = dosfs::HostPath(temporary.name).value_or(temporary.name);
      temporary.remover = std::make_unique<platform::RemovedOnFatalSignal>(host);
    }
    auto f = TextFile::Create(temporary.name);
    if (!f) throw Ending(Reason::kTempFileUnopenable);
    // The result is an inclusion file of a single line, the data-file name given after the colon.
    f->Put(name);
    f->Put("\n");
    if (!f->Commit()) {
      p.log.Log("ERR: Error writing %s!", kTempIncName);
      throw Ending(Reason::kTempFileUnopenable);
    }
    p.log.Log("/I: switch (use datafile)");
    p.log.Log("   Using %s as data file to process.", name.c_str());
    return;
  }
  if (value.empty()) throw Ending(Reason::kNoInclusionFileName);
  std::string name = value;
  // /IGAMES becomes GAMES.INC. The ending is added before the length test, so its four characters
  // count towards the limit.
  if (name.find('.') == std::string::npos) name += ".INC";
  if (!NameFits(p.log, "/I", name, kFileNameLimit)) return;
  p.options.INI.IFile = name;
  p.options.IncFileOnDisk.clear();
  if (!FileExist(p.log, p.options.INI.IFile)) throw Ending(Reason::kNamedInclusionMissing, {p.options.INI.IFile});
  p.log.Log("/I switch (Use other inclusion file)");
  p.log.Log("   Using %s for inclusion file name.", p.options.INI.IFile.c_str());
}

void SwitchK(Parser& p, const std::string& value) {
  // Twelve characters are a full DOS name: eight, the dot and three.
  if (value.size() > 12) throw Ending(Reason::kMaskTooLong);
  p.options.FileMaskName = value.empty() ? "*.*" : value;
  ParseFileName(p.options.FileMaskName);
  p.log.Log("/K switch (Use file mask: %s)", p.options.FileMaskName.c_str());
}

void SwitchN(Parser& p, const std::string& value) {
  // The largest day count whose seconds still fit in 32 bits, 49710.
  constexpr uint32_t kMaxDays = UINT32_MAX / 86400u;
  if (value.empty()) {
    // 14 days of 86400 seconds.
    p.options.NewFileDate = 1209600;
  } else {
    int64_t days = SaturatingNumber(value);
    if (days < 0) {
      p.log.Log("ERR: /N%s was used, but a day count cannot be negative", value.c_str());
      return;
    }
    if (days > kMaxDays) {
      p.log.Log("ERR: /N%s was used, cutting the day count to %u", value.c_str(), kMaxDays);
      days = kMaxDays;
    }
    // Negative and oversized counts are dealt with above, so neither the cast nor the product can
    // wrap: /N30 gives 2592000.
    p.options.NewFileDate = static_cast<uint32_t>(days) * 86400u;
  }
  p.log.Log("/N switch (Limit file report by date)");
  p.log.Log("   Using %u for newest file cutoff date", p.options.NewFileDate / 86400u);
}

void SwitchO(Parser& p, const std::string& value) {
  if (value.empty()) {
    p.log.Log("/O switch (Used, but NO path was specified, using default)");
    return;
  }
  if (!NameFits(p.log, "/O", value, kFileNameLimit)) return;
  p.options.INI.OutFile = value;
  p.log.Log("/O switch (Use {different} output file)");
  p.log.Log("   Using %s for output file name.", p.options.INI.OutFile.c_str());
}

void SwitchR(Parser& p, const std::string& value) {
  if (value.empty()) {
    p.log.Log("ERR: /R was used, but no drive(s) were specified.");
    return;
  }
  // Replaces the list of an earlier /R instead of adding to it. Each character is one drive
  // letter, so /RDEF marks three drives; those past the tenth are left out and named in the log.
  p.options.CDROMdrive = value.substr(0, kCdromDriveLimit);
  size_t n = p.options.CDROMdrive.size();
  p.log.Log("/R switch (specify CD-ROM drives)");
  if (value.size() > kCdromDriveLimit)
    p.log.Log("ERR: /R takes at most %u drives, %s not marked as CD-ROM.", static_cast<unsigned>(kCdromDriveLimit),
            value.substr(kCdromDriveLimit).c_str());
  p.log.Log("   Setting up for %d manually specified CD-ROM drive%s.", static_cast<int>(n), n == 1 ? "" : "s");
  for (char c : p.options.CDROMdrive) p.log.Log("***Marking drive %c as CD-ROM.", c);
}

void SwitchW(Parser& p, const std::string& value) {
  p.options.INI.WWIV = !p.options.INI.WWIV;
  p.log.Log("/W toggle (%s WWIV color codes)", p.options.INI.WWIV ? "Use" : "Do not use");
  // When /W turns the codes off, a colour file named with it is not opened, so a missing one
  // doesn't end the run.
  if (!p.options.INI.WWIV) return;
  if (!value.empty()) {
    p.log.Log("   Using %s custom color file.", value.c_str());
    std::unique_ptr<TextLineReader> reader = TextLineReader::Open(value, 10);
    if (!reader) throw Ending(Reason::kColorFileMissing, {value});
    std::string line;
    reader->Next(&line);
    line = std::string(CString(line));
    line = line.substr(0, line.find_first_of("\r\n"));
    // A short line is filled up with the normal digits: "ABC" sets colours 0 to 2 to A, B and C,
    // and 3 to 9 keep '3' to '9'. An empty line gives the normal table.
    for (int k = 0; k < 10; ++k)
      p.options.Color[k] = std::string(1, kColorByte) +
                     (static_cast<size_t>(k) < line.size() ? line[static_cast<size_t>(k)] : static_cast<char>('0' + k));
  } else {
    for (int k = 0; k < 10; ++k) p.options.Color[k] = std::string(1, kColorByte) + static_cast<char>('0' + k);
    p.log.Log("   Using normal colors.");
  }
  p.log.Log("   The WWIV colors being used session are:");
  for (unsigned k = 0; k < 10; ++k)
    p.log.Log("\xAF\xAF\xAF" "Color %u is this: %sX", k, p.options.Color[k].c_str());
}

// The colour table follows the WWIV flag as the switches leave it: the normal colours when it is on and
// no /W filled the table, the table as /W filled it, or no codes at all when it is off.
void SettleColors(Options& options) {
  // With the flag off at first, /W fills the table and a second /W turns the flag off but leaves
  // the entries, which are cleared here. With the flag on from the settings and no /W, the entries
  // are still empty and get their digits here.
  for (int k = 0; k < 10; ++k) {
    if (!options.INI.WWIV)
      options.Color[k].clear();
    else if (options.Color[k].empty())
      options.Color[k] = std::string(1, kColorByte) + static_cast<char>('0' + k);
  }
}

}  // namespace

void ParseSwitches(Options& options, RunLog& log, const ConfigRec& syscfg, OutputGuard& guard,
                   TemporaryInclusion& temporary) {
  Parser p{options, log, syscfg, guard, temporary};
  for (const std::string& arg : options.args) {
    if (arg.empty() || arg[0] != '/') continue;
    // A lone "/" has to stop here, because substr(2) on a one-character string throws
    // std::out_of_range. For "/A" it just gives an empty value.
    if (arg.size() < 2) continue;
    char letter = arg[1];
    std::string value = arg.substr(2);
    IniRec& ini = options.INI;
    // Only capitals are matched and nothing here changes case, so a lower-case letter ends in the
    // default branch.
    switch (letter) {
      case '!':
        options.IgnoreCD = true;
        p.log.Log("/! switch (Ignore listing CD-ROM directories).");
        break;
      case '+':
        options.Append = true;
        p.log.Log("/+ switch (Append this file to last one)");
        break;
      case '2':
        p.log.Log("/2 toggle (%s file sharing)", Flip(ini.Share) ? "Enable" : "Disable");
        break;
      case 'A':
        SwitchA(p, value);
        break;
      case 'D':
        SwitchD(p, value);
        break;
      case 'E':
        p.log.Log("/E toggle (%s extended descriptions)", Flip(ini.Extended) ? "Include" : "Do not include");
        break;
      case 'F':
        SwitchF(p, value);
        break;
      case 'G':
        // A number and not a bool, so Flip doesn't take it; the XOR swaps 0 and 1.
        ini.GIFresolution ^= 1;
        p.log.Log("/G toggle (%s GIF size and color)", ini.GIFresolution ? "Get" : "Do not get");
        break;
      case 'H':
        p.log.Log("/H toggle (%s high ASCII)", Flip(ini.HighASCII) ? "Stripping" : "Leaving");
        break;
      case 'I':
        SwitchI(p, value);
        break;
      case 'K':
        SwitchK(p, value);
        break;
      case 'M':
        p.log.Log("/M toggle (%s long form file information)", Flip(ini.LongForm) ? "Include" : "Do not include");
        break;
      case 'N':
        SwitchN(p, value);
        break;
      case 'O':
        SwitchO(p, value);
        break;
      case 'Q':
        // True means no updating, so the words are the reverse of the other toggles'.
        p.log.Log("/Q toggle (%s screen updating)", Flip(ini.Quiet) ? "No" : "Yes");
        break;
      case 'R':
        SwitchR(p, value);
        break;
      case 'V':
        p.log.Log("/V toggle (%s long directory information)", Flip(ini.Verbatum) ? "Include" : "Do not include");
        break;
      case 'W':
        SwitchW(p, value);
        break;
      case 'X':
        p.log.Log("/X toggle (%s for physical file existence)", Flip(ini.Xistance) ? "Check" : "Do not check");
        break;
      case 'Z':
        p.log.Log("/Z toggle (Use file's %s size.)", Flip(ini.GetRealSize) ? "DOS" : "WWIV");
        break;
      default:
        break;  // ".", "L", "*", "?", "C" act at their own steps; other letters mean nothing
    }
  }
  SettleColors(options);
}
