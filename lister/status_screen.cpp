// The status screen's fields and bars, and the pass's drawing of them.
#include "lister/status_screen.h"

#include "common/format.h"
#include "common/output.h"
#include "common/strings.h"
#include "lister/time_stamps.h"
#include "lister/version.h"

namespace {

// Where each value of the status screen goes: its first cell, its width, and the background digit of
// its box.
struct FieldPlace {
  int col, row, width;
  const char* colours;
};

constexpr const char* kDirColours = "\x05" "5\x03o";
constexpr const char* kFileColours = "\x05" "2\x03o";
constexpr const char* kTotalColours = "\x05" "3\x03o";
constexpr const char* kMiscColours = "\x05" "6\x03o";

constexpr FieldPlace kFieldPlaces[] = {
    {12, 7, 24, kDirColours},    // DirPath, before "DirName:" at 37
    {46, 7, 8, kDirColours},     // DirName, before "# of Files:" at 55
    {67, 7, 10, kDirColours},    // # of Files, to the frame
    {16, 8, 48, kDirColours},    // Description, before the bar at 65
    {13, 12, 13, kFileColours},  // FileName, before "Size:" at 27
    {33, 12, 9, kFileColours},   // Size, before "File No:" at 43
    {52, 12, 12, kFileColours},  // File No, before the bar at 65
    {16, 13, 59, kFileColours},  // Description
    {16, 17, 6, kTotalColours},  // Total Files, before "Elapsed Time:" at 23
    {37, 17, 18, kTotalColours},  // Elapsed Time, before "Total Bytes:" at 56
    {69, 17, 8, kTotalColours},   // Total Bytes, to the frame
    {22, 21, 31, kMiscColours},   // Command Line Used, before "Drive Type:" at 54
    {66, 21, 11, kMiscColours},   // Drive Type, to the frame
    {66, 22, 11, kMiscColours},   // File Sharing, to the frame
};

const char* Plural(long n) { return n > 1 ? "s" : ""; }

}  // namespace

void ShowField(StatusField field, std::string_view value) {
  const FieldPlace& f = kFieldPlaces[static_cast<size_t>(field)];
  PrintField(f.col, f.row, f.colours, value, f.width);
}

void Progress(int16_t color, int16_t row, int16_t line, int16_t current, int16_t total) {
  static const char kBar[] = "\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0";
  if (total == 0) return;
  if (total < 10) {
    crlt(static_cast<uint8_t>(color), row, line, "%s", kBar);
    return;
  }
  int step = total / 10;
  if (current >= 1 && (current - 1) % step == 0) {
    int k = (current - 1) / step;
    if (k < 10) crlt(static_cast<uint8_t>(color), row + k, line, "%s", "\xF0");
  }
}

void ShowQuietLine() { print(3, 25, "\x03l%s is now in QUIET {fast} mode.", kVersion); }

void ElapsedField::Show(const Totals& totals) {
  uint32_t elapsed = date_to_daten() - totals.StartTime;
  if (shown_ == elapsed) return;
  shown_ = elapsed;
  long minutes = elapsed / 60, seconds = elapsed % 60;
  ShowField(StatusField::kElapsedTime,
            Format("%ld min%s., %ld sec%s.  ", minutes, Plural(minutes), seconds, Plural(seconds)));
}

void FileFields::Draw(const UploadsRec& rec, const ::Totals& totals) {
  if (record_) {
    ShowField(StatusField::kFileNo, Format("%3lu", static_cast<unsigned long>(number_)));
    ShowField(StatusField::kFileName, Format("%12s", rec.filename.c_str()));
    ShowField(StatusField::kSize, Format("%luk    ", static_cast<unsigned long>(size_)));
    ShowField(StatusField::kFileDescription, ShortenString(StripColor(rec.description), 59));
  }
  if (totals_) {
    ShowField(StatusField::kTotalFiles, Format("%lu", static_cast<unsigned long>(totals.TotalFileCount)));
    ShowField(StatusField::kTotalBytes, Format("%luk", static_cast<unsigned long>(totals.TotalByteSize)));
  }
  record_ = totals_ = false;
}
