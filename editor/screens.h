// The editor's stored screen images (the settings form and the inclusion-file maker's screen) and
// their numbers; the error screen is the lister's.
#pragma once
#include <cstdint>

#include "common/display_screen.h"
#include "common/error_screen.h"
#include "common/screen_draw.h"

extern const ScreenImageBytes CONFIGSCREEN;
extern const ScreenImageBytes CONFIGSCREEN1;

// The editor's numbers for DisplayScreen: 0 the maker's screen, 1 the form, 2 the error screen.
constexpr NumberedScreen kEditorScreens[] = {
    {0, &CONFIGSCREEN1, nullptr},
    {1, &CONFIGSCREEN, nullptr},
    {2, &ERRORSCREEN, nullptr},
};
