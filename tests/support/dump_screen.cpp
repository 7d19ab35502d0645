// Writes one of the lister's stored screens as the text of tests/data/expected (see its README).
#include <cstdio>
#include <cstring>
#include <string>

#include "lister/screens.h"
#include "tests/support/screen_text.h"

// Matches the single argument against a fixed table of screen names, then renders that stored
// image to standard output and returns 0. A wrong argument count or an unknown name matches no
// entry and ends at the usage text with status 2.
int main(int argc, char** argv) {
  struct Named {
    const char* name;
    ScreenId id;
  };
  constexpr Named kScreens[] = {{"MAINSCREEN", ScreenId::kMain},
                                {"HELPSCREEN1", ScreenId::kHelp1},
                                {"HELPSCREEN2", ScreenId::kHelp2},
                                {"HELPSCREEN3", ScreenId::kHelp3},
                                {"ERRORSCREEN", ScreenId::kError}};
  for (const Named& s : kScreens) {
    if (argc != 2 || std::strcmp(argv[1], s.name) != 0) continue;
    std::fputs(screentext::Render(s.name, ScreenImage(s.id)).c_str(), stdout);
    return 0;
  }
  std::fputs("usage: dump_screen MAINSCREEN|HELPSCREEN1|HELPSCREEN2|HELPSCREEN3|ERRORSCREEN\n", stderr);
  return 2;
}
