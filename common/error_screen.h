// The error screen that both programs show when they end on an error: the word ERROR drawn large.
#pragma once
#include "common/screen_draw.h"

extern const ScreenImageBytes ERRORSCREEN;
