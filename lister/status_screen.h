// The status screen while the pass runs: its value fields, the progress bars, the status line, the
// elapsed time and the file loop's fields drawn when a frame shows them.
#pragma once
#include <cstdint>
#include <string_view>

#include "common/wwiv.h"
#include "lister/totals.h"

// The value fields of the status screen.
enum class StatusField : uint8_t {
  kDirPath,
  kDirName,
  kNumberOfFiles,
  kDirDescription,
  kFileName,
  kSize,
  kFileNo,
  kFileDescription,
  kTotalFiles,
  kElapsedTime,
  kTotalBytes,
  kCommandLine,
  kDriveType,
  kFileSharing,
};

// A value in its status-screen field, in white on the box's colour, over the field's whole width: what
// an earlier value left is cleared, and a value wider than the field is cut at its end (the field ends
// a blank before the next label, the bar or the box's frame).
void ShowField(StatusField field, std::string_view value);

// A bar of 10 cells at column `row`, row `line`: with a total below 10 all cells at once, else one
// cell each tenth of the total.
void Progress(int16_t color, int16_t row, int16_t line, int16_t current, int16_t total);

// The status line of quiet mode ("... is now in QUIET {fast} mode.").
void ShowQuietLine();

// The elapsed time since the pass began, printed again only when it changed (once a second).
class ElapsedField {
 public:
  void Show(const Totals& totals);

 private:
  int64_t shown_ = -1;
};

// The file loop's fields (the record's number, name, size and description; the running totals),
// drawn when a frame is about to show them and at the end of the directory: every frame shows what
// drawing them for each record would show.
class FileFields {
 public:
  void Record(uint64_t number, uint32_t size) {
    record_ = true;
    number_ = number;
    size_ = size;
  }
  void Totals() { totals_ = true; }
  bool Pending() const { return record_ || totals_; }
  // `rec` is the record the pending fields are of.
  void Draw(const UploadsRec& rec, const ::Totals& totals);

 private:
  bool record_ = false;
  bool totals_ = false;
  uint64_t number_ = 0;
  uint32_t size_ = 0;
};
