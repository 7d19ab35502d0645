// The lister's run state, owned by main for the whole run, and the routines that share it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/log_writer.h"
#include "common/protected_files.h"
#include "common/settings.h"
#include "common/textfile.h"
#include "common/wwiv.h"
#include "platform/folder_cache.h"
#include "platform/in_file.h"
#include "platform/out_file.h"
#include "platform/serial.h"

constexpr const char* kVersion = "Vantrix v2.10";
constexpr const char* kLogName = "VANTRIX.LOG";
constexpr const char* kTempIncName = "VANTRIX.$$$";
constexpr const char* kEditorName = "VTXCFG.EXE";
constexpr const char* kLogTimeFormat = "%B %d, %Y at %H:%M.%S";

// Thrown to end the program with an exit status; main catches it. bye() and the direct exits use it.
struct ProgramExit {
  int status;
};

class ExtIndex;

struct Run {
  // Run state.
  uint8_t OkDebug = 0;
  IniRec INI;
  ConfigRec syscfg;
  std::string CLS;
  uint16_t ComPort = 0xFFFF;
  bool OnLine = false;
  uint8_t Ansi = 0;
  std::string UserName;
  bool IgnoreCD = false;
  bool Append = false;
  uint8_t DSL = 0;
  uint16_t DAR = 0;
  std::string CDROMdrive;
  std::string FileMaskName;
  std::string FileBBSname;
  uint32_t NewFileDate = 0;
  bool Abort = false;
  std::string Compare = "XXXXXXXX.XXX";
  std::string Color[10];
  uint32_t StartTime = 0;
  uint32_t TotalFileCount = 0;
  uint32_t TotalByteSize = 0;
  uint8_t multitasker = 0;
  uint16_t ModemState = 0;
  std::vector<std::string> args;  // upper-cased command-line arguments
  std::string ChainFileName;      // the chain file read in chain mode

  // Open files.
  std::unique_ptr<LogWriter> LogFile;
  std::unique_ptr<TextFile> Report;
  std::unique_ptr<TextFile> OutFileBBS;
  std::string OutFileBBSName;
  // The last FILES.BBS, being committed while the next directory is listed; the log lines written
  // meanwhile are held so that its error line, if any, comes first.
  dosfs::PendingCommit PendingFilesBBS;
  std::string PendingFilesBBSName;
  // /I: writes this run's own VANTRIX.$$$ under a name of its own, so that a run on another node
  // never reads or removes it; INI.IFile and the log keep the name VANTRIX.$$$.
  std::string TempIncFile;
  std::unique_ptr<platform::RemovedOnFatalSignal> TempIncRemover;
  // The inclusion file the directory pass reads, when it is not INI.IFile itself.
  std::string IncFileOnDisk;
  // A line for standard error once the terminal is given back (why a run ended, for cron or a shell).
  std::string ExitNote;
  std::unique_ptr<dosfs::InFile> DirsDat;
  std::unique_ptr<platform::SerialPort> Port;
  int PortNumber = -1;
  std::unique_ptr<ProtectedFiles> Protected;  // the files no output may replace, found when first asked

  // Log and shutdown (vtx_oldb).
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void LogText(std::string_view text);
  void Debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
  [[noreturn]] void bye(int reason, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void CloseAllFiles();
  // Waits for the FILES.BBS being committed, logs its error, then the lines held.
  void SettleFilesBBS();
};

// vtx_oldb
uint8_t OpenLog(Run& run);
void ExecuteCFG(Run& run, uint8_t del);

// vtx_mine
uint8_t FileExist(Run& run, std::string_view name);
// FileExist for the files of a directory, tested one after the other (dosfs::ListedAttributes).
uint8_t ListedFileExist(Run& run, std::string_view name);
// FileExist's answer and log line for an attribute test already made (0 or an errno value).
uint8_t ExistenceResult(Run& run, std::string_view name, int error);
void SystemError(Run& run, int error, std::string_view file);
// 0 when the interpreter could not be started, with errno set to the reason.
uint8_t SystemExecute(Run& run, const char* format, ...) __attribute__((format(printf, 2, 3)));
uint8_t ReadConfigDat(Run& run);
std::string GetGIFres(Run& run, std::string_view file_name);
void DisplayScreen(Run& run, uint8_t screen_number);
void Progress(int16_t color, int16_t row, int16_t line, int16_t current, int16_t total);

// vtx_cfg
void CheckConfigFile(Run& run);
void ReadConfigFile(Run& run);
void DisplayINIvalues(Run& run);
uint8_t CreateInclusionFile(Run& run, const std::string& file_name);

// vtx_switches
void ParseSwitches(Run& run);

// vtx_wwiv
void ParseFileName(std::string& s);
uint8_t CompareFileNames(std::string_view one, std::string_view two);
uint32_t date_to_daten();
std::string daten_to_date(uint32_t daten);
void share_installed(Run& run);
void detect_multitask(Run& run);
int get_dos_version(Run& run);
uint16_t get_dv_version(Run& run);
uint16_t get_win_version(Run& run);
void ShowMultitasker(Run& run);
// The screen text and log text for a multitasker set and its version words.
struct MultitaskerText {
  std::string screen;
  std::string log;
};
MultitaskerText DescribeMultitasker(uint8_t multitasker, uint16_t dv, uint16_t win, int dos_major,
                                    int dos_minor);

// vtx_mdm
uint8_t CheckModem(Run& run, uint16_t comport);
uint8_t pre_mprint(Run& run, uint16_t comport, const char* format, ...) __attribute__((format(printf, 3, 4)));
void mprint(Run& run, uint16_t comport, uint8_t character);
uint8_t InCheck(Run& run, uint16_t comport);
// Acts on a pre_mprint result: 0 ends the run with "Modem error.", 2 with "User aborted from remote.".
void CheckRemote(Run& run, uint8_t status);
// The link's judgement of a status word, as CheckModem logs it.
uint8_t JudgeStatusWord(Run& run, uint16_t comport, uint16_t word);

// vantrix: start-up and listing run. The run's note for standard error goes to *exit_note.
int VantrixMain(int argc, char** argv, std::string* exit_note = nullptr);
void ListingRun(Run& run);
void DirectoryPass(Run& run);

// The writer
// True, after an "ERR:" log line naming it, when the output about to be made under `name` is a file
// the BBS or the run reads. An inclusion file being made may replace the one the settings name.
bool RefusedOutput(Run& run, const std::string& name, bool inclusion_file = false);
void WriteReportHeader(Run& run);
std::string FilesBBSName(const Run& run, const DirectoryRec& dir);  // the directory's FILES.BBS list
void CreateFilesBBS(Run& run, const DirectoryRec& dir);
void CloseFilesBBS(Run& run);
void WriteDirectoryBanner(Run& run, const DirectoryRec& dir, uint32_t files, bool cdrom);
void WriteEntry(Run& run, const UploadsRec& rec, std::string_view size_text);
void WriteLongForm(Run& run, const UploadsRec& rec);
void WriteGIFLine(Run& run, const DirectoryRec& dir, const UploadsRec& rec);
void WriteReportTotals(Run& run);
// Both the report and, stripped of colour codes, FILES.BBS.
void WriteBoth(Run& run, const std::string& report_text);

// Extended descriptions
void AddExtended(Run& run, const std::string& fn, ExtIndex* ext);
