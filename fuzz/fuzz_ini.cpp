// VANTRIX.INI, both readers on the input as the settings file. The lister's reader (lines read,
// then applied) takes anything. The editor's reader accepts exactly the files of 20 lines whose
// first line reads 1030, deleting any other; what it accepts has each line's value, and writing
// it out and reading it back gives the same settings (names shorter than 79 characters).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings.h"
#include "fuzz/harness.h"
#include "platform/folder_cache.h"

namespace {

std::string Name(const std::string& line) {
  std::string n = fuzz::RefCString(line);
  n = n.substr(0, n.find_first_of("\r\n"));
  return n.substr(0, 80);
}

bool Same(const IniRec& a, const IniRec& b) {
  for (int i = 0; i < 4; ++i)
    if (a.COM[i] != b.COM[i]) return false;
  return a.ReservedNumber == b.ReservedNumber && a.IFile == b.IFile && a.OutFile == b.OutFile &&
         a.OkLogEntry == b.OkLogEntry && a.Quiet == b.Quiet && a.Share == b.Share && a.FileBBS == b.FileBBS &&
         a.Verbatum == b.Verbatum && a.HighASCII == b.HighASCII && a.WWIV == b.WWIV && a.Extended == b.Extended &&
         a.LongForm == b.LongForm && a.Xistance == b.Xistance && a.GetRealSize == b.GetRealSize &&
         a.GIFresolution == b.GIFresolution;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init("ini");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);

  // The lister's reader: 20 lines at most, missing ones empty.
  std::vector<std::string> lines = ReadIniLines(content);
  if (lines.size() > kIniLines) lines.resize(kIniLines);
  IniRec lister;
  ApplyIniLines(lister, lines);

  // The editor's reader on the file.
  fuzz::InWorkFolder here;
  fuzz::Clear();
  fuzz::Put(kIniName, content);
  IniRec editor;
  SetDefaults(editor);
  const IniRec defaults = editor;
  std::vector<std::string> log;
  EditorReadConfigFile(editor, [&](const std::string& line) { log.push_back(line); });

  const std::vector<std::string> ref = fuzz::RefTextLines(content);
  const bool valid = ref.size() == 20 && static_cast<int16_t>(fuzz::RefAtol(ref[0])) == 1030;
  const bool kept = dosfs::Attributes(kIniName) == 0;
  if (valid != kept || valid != log.empty()) fuzz::Fail("accepted the wrong file", content);
  if (!valid) {
    if (!Same(editor, defaults)) fuzz::Fail("a rejected file changed the settings");
    return 0;
  }
  if (!Same(editor, lister)) fuzz::Fail("the two readers disagree");
  IniRec want;
  want.ReservedNumber = static_cast<uint32_t>(fuzz::RefAtol(ref[1]));
  want.IFile = Name(ref[2]);
  want.OutFile = Name(ref[3]);
  want.OkLogEntry = fuzz::RefAtol(ref[4]) & 1;
  for (int i = 0; i < 4; ++i) want.COM[i] = static_cast<int16_t>(fuzz::RefAtol(ref[5 + static_cast<size_t>(i)]));
  bool* flags[] = {&want.Quiet,     &want.Share,    &want.FileBBS,  &want.Verbatum, &want.HighASCII,
                   &want.WWIV,      &want.Extended, &want.LongForm, &want.Xistance, &want.GetRealSize};
  for (size_t i = 0; i < 10; ++i) *flags[i] = fuzz::RefAtol(ref[9 + i]) & 1;
  want.GIFresolution = static_cast<uint8_t>(fuzz::RefAtol(ref[19]) & 0x1F);
  if (!Same(editor, want)) fuzz::Fail("a line read wrong");

  // A name of 79 characters (a piece cut at the read limit) is written out as a line of 79
  // characters and its line end, which reads back as two lines: the format cannot carry it.
  if (editor.IFile.size() >= 79 || editor.OutFile.size() >= 79) return 0;
  IniRec again;
  ApplyIniLines(again, ReadIniLines(IniFileText(editor)));
  if (!Same(editor, again)) fuzz::Fail("written and read back differently");
  return 0;
}
