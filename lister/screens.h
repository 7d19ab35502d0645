// The lister's stored screen images (status screen, three help pages; the error screen is shared) and
// DisplayScreen.
#pragma once
#include <cstdint>
#include <string_view>

#include "common/error_screen.h"
#include "common/screen_draw.h"

struct Run;

extern const ScreenImageBytes MAINSCREEN;
extern const ScreenImageBytes HELPSCREEN1;
extern const ScreenImageBytes HELPSCREEN2;
extern const ScreenImageBytes HELPSCREEN3;

enum class ScreenId : uint8_t { kMain, kHelp1, kHelp2, kHelp3, kError };

const uint8_t* ScreenImage(ScreenId id);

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

// 1 the status screen, 2 the three help pages (each with its title and a key wait), 4 the error
// screen; any other number leaves the screen clear.
void DisplayScreen(Run& run, uint8_t screen_number);
