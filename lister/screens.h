// The lister's stored screen images (status screen, three help pages; the error screen is shared) and
// their numbers for DisplayScreen.
#pragma once
#include <cstdint>

#include "common/display_screen.h"
#include "common/error_screen.h"
#include "common/screen_draw.h"

extern const ScreenImageBytes MAINSCREEN;
extern const ScreenImageBytes HELPSCREEN1;
extern const ScreenImageBytes HELPSCREEN2;
extern const ScreenImageBytes HELPSCREEN3;

enum class ScreenId : uint8_t { kMain, kHelp1, kHelp2, kHelp3, kError };

const uint8_t* ScreenImage(ScreenId id);

// DisplayScreen's screens of the lister: 1 the status screen, 2 the three help pages (each with its
// title and a key wait), 4 the error screen.
extern const NumberedScreen kListerScreens[3];
