// VANTRIX.INI: the settings record, its 20-line file layout, the defaults, and the editor's reader
// and writer.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TextLineReader;

struct IniRec {
  int16_t RevisionDate = 0;
  int16_t COM[4] = {0, 0, 0, 0};
  uint32_t ReservedNumber = 0;
  std::string IFile;    // 80 characters at most
  std::string OutFile;  // 80 characters at most
  bool OkLogEntry = false;
  bool Quiet = false;
  bool Share = false;
  bool FileBBS = false;
  bool Verbatum = false;
  bool HighASCII = false;
  bool WWIV = false;
  bool Extended = false;
  bool LongForm = false;
  bool Xistance = false;
  bool GetRealSize = false;
  uint8_t GIFresolution = 0;  // 5 bits, on while nonzero
};

constexpr int kIniRevision = 1030;
constexpr int kIniLines = 20;
constexpr size_t kFileNameLimit = 80;

// C atol on 32 bits: blanks skipped, a sign, digits up to the first other character.
int32_t AtoL(std::string_view text);

// Lines 2 to 20 into the record (lines[0] is line 1; missing lines read as empty).
void ApplyIniLines(IniRec& ini, const std::vector<std::string>& lines);

// The file's 20 lines, each ended by "\n" (written in text mode).
std::string IniFileText(const IniRec& ini);

void SetDefaults(IniRec& ini);

// The settings file's lines as a text-mode reader gives them (79 characters a read).
std::vector<std::string> ReadIniLines(const std::string& content);
// The same from a reader, stopping after `max_lines` lines: a file is read no further than that.
std::vector<std::string> ReadIniLines(TextLineReader& reader, size_t max_lines);

// The editor's reader and writer. `log` receives its log lines. ReadConfigFile leaves `ini` unchanged
// and deletes a file it rejects. WriteConfigFile replaces the file only when it was written completely.
void EditorReadConfigFile(IniRec& ini, const std::function<void(const std::string&)>& log);
bool EditorWriteConfigFile(const IniRec& ini);

constexpr const char* kIniName = "VANTRIX.INI";
