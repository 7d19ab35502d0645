// The table of reasons: number, text, whether the error screen is shown, and which program raises it.
#include "common/reasons.h"

#include <iterator>

namespace {

// Keeps one constant row for each reason a run can end with and answers lookups from that table.
// ReasonOf uses the enumerator itself as the index, so the rows must stand in enum order, and a
// static_assert stops the build when they do not. ReasonMessage starts from the row's text and
// fills in the names, while IsReasonNumber searches the rows by exit status and program. Nothing
// here changes at run time, so the functions can be called in any order.
constexpr bool kScreen = true;  // an error shown on the error screen
constexpr bool kQuiet = false;  // a normal end, or an error the shutdown only logs
constexpr Program kLister = Program::kLister;
constexpr Program kEditor = Program::kEditor;

// One row a line, in the order of Reason (checked below): tests/man_pages.sh reads the lister's rows.
constexpr ReasonRow kReasons[] = {
    {Reason::kFinished, 0, "Finished run", kQuiet, kLister},
    {Reason::kHelpShown, 0, "/? used to view help screen.", kQuiet, kLister},
    {Reason::kEditorRun, 0, "Executed Vantrix Configuration.", kQuiet, kLister},
    {Reason::kInclusionFileMade, 0, "Created new inclusion file called %s", kQuiet, kLister},
    {Reason::kCallerStopped, 0, "User aborted from remote.", kQuiet, kLister},
    {Reason::kNoEditor, 1, "VTXCFG.EXE does not exist in the current directory!", kScreen, kLister},
    {Reason::kNoComspec, 2, "COMSPEC enviroment variable not set!", kScreen, kLister},
    {Reason::kNoChainFile, 3, "Cannot find %s", kScreen, kLister},
    {Reason::kChainFileUnreadable, 4, "Unknown error reading %s", kScreen, kLister},
    {Reason::kConfigDatUnreadable, 5, "Error reading %s!", kScreen, kLister},
    {Reason::kMaskTooLong, 10, "Invalid file mask, filename too long.", kScreen, kLister},
    {Reason::kDslOutOfRange, 11, "DSL entered was not between 0 and 255!", kScreen, kLister},
    {Reason::kDarOutOfRange, 12, "DAR entered was not between A and P!", kScreen, kLister},
    {Reason::kInclusionFileNotMade, 13, "Error creating %s -- inclusion file.", kScreen, kLister},
    {Reason::kTempFileUnopenable, 14, "Could not open temp. file!", kScreen, kLister},
    {Reason::kNoDataFileName, 15, "/I: was used, but no filename was specified!", kScreen, kLister},
    {Reason::kNoInclusionFileName, 16, "/I switch (no filename specified)", kScreen, kLister},
    {Reason::kNamedInclusionMissing, 17, "Cound not find the /I specified file (%s)!", kScreen, kLister},
    {Reason::kColorFileMissing, 18, "/W specified filename (%s) not found", kScreen, kLister},
    {Reason::kSettingsUnreadable, 19, "ERROR: Unable to open VANTRIX.INI for reading!", kScreen, kLister},
    {Reason::kOldDos, 23, "You need DOS 4.0 or later to use file sharing!", kScreen, kLister},
    {Reason::kNoShare, 24, "SHARE not loaded, cannot use file sharing!", kScreen, kLister},
    {Reason::kNoFileSharing, 25, "File sharing cannot be implemented.", kScreen, kLister},
    {Reason::kFileSharingError, 26, "Unknown file sharing error.", kScreen, kLister},
    {Reason::kModemError, 27, "Modem error.", kQuiet, kLister},
    {Reason::kReportUnopenable, 28, "Unknown error opening %s in %s mode.", kScreen, kLister},
    {Reason::kNoDirectoryTable, 29, "Could not locate %s!", kScreen, kLister},
    {Reason::kDirectoryTableUnopenable, 30, "Unable to open %s!", kScreen, kLister},
    {Reason::kInclusionFileUnopenable, 31, "Cannot open inclusion file (%s) for processing!", kScreen, kLister},
    {Reason::kNoInclusionFile, 32, "Could not find %s!", kScreen, kLister},
    {Reason::kReportNotWritten, 34, "Error writing %s!", kScreen, kLister},
    {Reason::kEditorFinished, 0, "FINISHED %s", kQuiet, kEditor},
    {Reason::kSettingsNotSaved, 33, "Could not create VANTRIX.INI", kScreen, kEditor},
};

// Compares each row's enumerator with its position: row 5 must hold kNoEditor, whose value is 5.
// Rows swapped, or one inserted without the same change in the enum, make this false. Only the
// rows present are compared, so an enumerator appended to the enum needs its row added along with
// it.
constexpr bool InReasonOrder() {
  for (size_t i = 0; i < std::size(kReasons); ++i)
    if (static_cast<size_t>(kReasons[i].reason) != i) return false;
  return true;
}
static_assert(InReasonOrder(), "the rows of kReasons follow the order of Reason");

}  // namespace

std::span<const ReasonRow> Reasons() { return kReasons; }

// The index is the enumerator's value, not the exit status: kNoEditor is row 5 but number 1. The
// index is not checked, so the argument must be a declared enumerator.
const ReasonRow& ReasonOf(Reason reason) { return kReasons[static_cast<size_t>(reason)]; }

// The numbers have gaps (6 to 9, 20 to 22) and differ by program, so the rows are searched instead
// of testing a range: 34 matches for the lister alone, 33 for the editor alone, and 0 for both.
bool IsReasonNumber(int status, Program program) {
  for (const ReasonRow& row : kReasons)
    if (row.program == program && row.number == status) return true;
  return false;
}

std::string ReasonMessage(Reason reason, std::initializer_list<std::string_view> texts) {
  std::string_view pattern = ReasonOf(reason).text;
  std::string message;
  const std::string_view* next = texts.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A '%' that ends the pattern, or stands before another letter, is copied as it is. Inserted
    // text is not scanned again, so a "%s" inside a file name stays literal.
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && next != texts.end()) {
      message.append(*next++);
      ++i;
    } else {
      message += pattern[i];
    }
  }
  return message;
}
