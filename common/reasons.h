// Why a program of the system ends: every reason of the lister and the editor, each with its number
// (the exit status, 0 for a normal end) and its text, in one table.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

enum class Reason : uint8_t {
  kFinished,              // 0
  kHelpShown,             // 0
  kEditorRun,             // 0
  kInclusionFileMade,     // 0
  kCallerStopped,         // 0
  kNoEditor,              // 1
  kNoComspec,             // 2
  kNoChainFile,           // 3
  kChainFileUnreadable,   // 4
  kConfigDatUnreadable,   // 5
  kMaskTooLong,           // 10
  kDslOutOfRange,         // 11
  kDarOutOfRange,         // 12
  kInclusionFileNotMade,  // 13
  kTempFileUnopenable,    // 14
  kNoDataFileName,        // 15
  kNoInclusionFileName,   // 16
  kNamedInclusionMissing, // 17
  kColorFileMissing,      // 18
  kSettingsUnreadable,    // 19
  kOldDos,                // 23
  kNoShare,               // 24
  kNoFileSharing,         // 25
  kFileSharingError,      // 26
  kModemError,            // 27
  kReportUnopenable,      // 28
  kNoDirectoryTable,      // 29
  kDirectoryTableUnopenable,  // 30
  kInclusionFileUnopenable,   // 31
  kNoInclusionFile,       // 32
  kReportNotWritten,      // 34
  kEditorFinished,        // 0
  kSettingsNotSaved,      // 33
};

enum class Program : uint8_t { kLister, kEditor };

struct ReasonRow {
  Reason reason;
  uint8_t number;     // the exit status
  const char* text;   // each %s stands for a text given with the reason
  bool error_screen;  // the shutdown shows the error screen and waits for a key
  Program program;    // the program that ends with it
};

// The whole table, in the order of Reason.
std::span<const ReasonRow> Reasons();
const ReasonRow& ReasonOf(Reason reason);
// Whether `status` is the number of one of the program's reasons.
bool IsReasonNumber(int status, Program program);
// The reason's text with each %s replaced, in order, by one of `texts` (a %s left without a text
// stays as it is).
std::string ReasonMessage(Reason reason, std::initializer_list<std::string_view> texts = {});
