// Showing a numbered screen of a program's table.
#include "common/display_screen.h"

#include "platform/console.h"

void DisplayScreen(std::span<const NumberedScreen> screens, uint8_t screen_number) {
  platform::Console& con = platform::TheConsole();
  con.ClrScr();
  for (const NumberedScreen& s : screens) {
    if (s.number != screen_number) continue;
    if (s.image) con.LoadScreen(s.image->data());
    if (s.show) s.show();
    return;
  }
}
