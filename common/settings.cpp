// Settings file reading rules, layout and defaults.
#include "common/settings.h"

#include <cstdint>

#include "common/format.h"
#include "common/textfile.h"
#include "platform/out_file.h"

// Converts the settings record to and from its 20-line text form, and loads or saves that file for
// the editor. ReadIniLines only splits the text; ApplyIniLines then picks each field by its line
// number. IniFileText writes the same order, so a field moved in one must move in the other.
// EditorReadConfigFile checks the line count and the revision before it touches the record.
int32_t AtoL(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Unsigned arithmetic wraps on overflow, where signed overflow would be undefined: 4294967295
  // comes out as -1.
  uint32_t v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10u + static_cast<uint32_t>(s[i++] - '0');
  if (negative) v = 0u - v;
  return static_cast<int32_t>(v);
}

namespace {

// A name line keeps what stands before its first CR, LF or NUL.
std::string NameLine(const std::string& line) {
  // The explicit length of 3 brings the NUL into the search set; a plain literal would end before
  // it. When none of the three is found, substr keeps the whole line.
  size_t end = line.find_first_of(std::string_view("\r\n\0", 3));
  std::string name = line.substr(0, end);
  if (name.size() > kFileNameLimit) name.resize(kFileNameLimit);
  return name;
}

// Only the lowest bit counts: "1" and "3" are true, "0", "2" and an empty line are false.
bool Flag(const std::string& line) { return (AtoL(line) & 1) != 0; }

}  // namespace

void ApplyIniLines(IniRec& ini, const std::vector<std::string>& lines) {
  // Here n is the file's 1-based line number. The empty string is static because a missing line is
  // returned by reference.
  auto line = [&](int n) -> const std::string& {
    static const std::string empty;
    return static_cast<size_t>(n - 1) < lines.size() ? lines[static_cast<size_t>(n - 1)] : empty;
  };
  ini.ReservedNumber = static_cast<uint32_t>(AtoL(line(2)));
  ini.IFile = NameLine(line(3));
  ini.OutFile = NameLine(line(4));
  ini.OkLogEntry = Flag(line(5));
  for (int i = 0; i < 4; ++i) ini.COM[i] = static_cast<int16_t>(AtoL(line(6 + i)));
  ini.Quiet = Flag(line(10));
  ini.Share = Flag(line(11));
  ini.FileBBS = Flag(line(12));
  ini.Verbatum = Flag(line(13));
  ini.HighASCII = Flag(line(14));
  ini.WWIV = Flag(line(15));
  ini.Extended = Flag(line(16));
  ini.LongForm = Flag(line(17));
  ini.Xistance = Flag(line(18));
  ini.GetRealSize = Flag(line(19));
  // Only the low five bits are kept, so 33 is stored as 1.
  ini.GIFresolution = static_cast<uint8_t>(AtoL(line(20)) & 0x1F);
}

std::string IniFileText(const IniRec& ini) {
  std::string s;
  s += Format("%d\n", kIniRevision);
  // Written as a signed number: 4294967295 becomes -1, which AtoL and the cast in ApplyIniLines
  // turn back into the same value.
  s += Format("%ld\n", static_cast<long>(static_cast<int32_t>(ini.ReservedNumber)));
  s += ini.IFile + "\n";
  s += ini.OutFile + "\n";
  s += Format("%d\n", ini.OkLogEntry ? 1 : 0);
  for (int16_t port : ini.COM) s += Format("%d\n", port);
  for (bool flag : {ini.Quiet, ini.Share, ini.FileBBS, ini.Verbatum, ini.HighASCII, ini.WWIV, ini.Extended,
                    ini.LongForm, ini.Xistance, ini.GetRealSize})
    s += Format("%d\n", flag ? 1 : 0);
  s += Format("%d\n", ini.GIFresolution & 0x1F);
  return s;
}

void SetDefaults(IniRec& ini) {
  // Clears the fields not named below to zero or false, whatever the record held before.
  ini = IniRec{};
  ini.RevisionDate = kIniRevision;
  ini.COM[0] = 0x3F8;
  ini.COM[1] = 0x2F8;
  ini.COM[2] = 0x3E8;
  ini.COM[3] = 0x2E8;
  ini.IFile = "VANTRIX.INC";
  ini.OutFile = "VANTRIX.LST";
  ini.ReservedNumber = 0;
  ini.OkLogEntry = true;
}

std::vector<std::string> ReadIniLines(const std::string& content) {
  TextLineReader reader(content);
  return ReadIniLines(reader, SIZE_MAX);
}

std::vector<std::string> ReadIniLines(TextLineReader& reader, size_t max_lines) {
  std::vector<std::string> lines;
  std::string line;
  while (lines.size() < max_lines && reader.Next(&line)) lines.push_back(line);
  return lines;
}

void EditorReadConfigFile(IniRec& ini, const std::function<void(const std::string&)>& log) {
  std::unique_ptr<TextLineReader> reader = TextLineReader::Open(kIniName);
  if (!reader) {
    log("VANTRIX.INI found -- but it is corrupted, recreating now!");
    dosfs::Remove(kIniName);
    return;
  }
  // Counting stops past 20 lines: a longer file is rejected all the same.
  std::vector<std::string> lines = ReadIniLines(*reader, kIniLines + 1);
  // Lets go of the reader before the checks below, which may remove the same file.
  reader.reset();
  if (lines.size() != kIniLines) {
    log("VANTRIX.INI is of an incorrect length - recreating now.");
    dosfs::Remove(kIniName);
    return;
  }
  // Indexing lines[0] relies on the count check above.
  if (static_cast<int16_t>(AtoL(lines[0])) != kIniRevision) {
    log("VANTRIX.INI is out of date... resetting.");
    dosfs::Remove(kIniName);
    return;
  }
  ApplyIniLines(ini, lines);
}

bool EditorWriteConfigFile(const IniRec& ini) {
  auto f = TextFile::Create(kIniName);
  if (!f) return false;
  f->Put(IniFileText(ini));
  return f->Commit();
}
