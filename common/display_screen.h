// DisplayScreen: a program's stored screens by their numbers, each shown on a cleared screen.
#pragma once
#include <cstdint>
#include <span>

#include "common/screen_draw.h"

// One numbered screen of a program: an image loaded whole, or pages shown one after the other.
struct NumberedScreen {
  uint8_t number;
  const ScreenImageBytes* image;  // loaded whole, or
  void (*show)();                 // drawn (with its own key waits)
};

// Clears the screen, then shows the screen of that number; any other number leaves it clear.
void DisplayScreen(std::span<const NumberedScreen> screens, uint8_t screen_number);
