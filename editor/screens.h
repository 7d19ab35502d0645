// The editor's stored screen images (the settings form and the inclusion-file maker's screen) and
// how they are shown; the error screen is the lister's.
#pragma once
#include <cstdint>

#include "common/screen_draw.h"

extern const ScreenImageBytes CONFIGSCREEN;
extern const ScreenImageBytes CONFIGSCREEN1;

// 0 the maker's screen, 1 the form, 2 the error screen; any other number leaves the screen clear.
void DisplayScreen(uint8_t ScreenNumber);
