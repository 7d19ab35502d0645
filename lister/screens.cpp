// The lister's stored screen images, drawn at compile time from boxes, texts and shadows, and
// DisplayScreen.
#include "lister/screens.h"

#include <iterator>
#include <string>
#include <string_view>

#include "common/format.h"
#include "common/output.h"
#include "lister/version.h"
#include "platform/console.h"

namespace {

using screendraw::Canvas;
using screendraw::kCols;
using screendraw::kDouble;
using screendraw::kRows;
using screendraw::kSingle;

// Draws the screens while compiling and hands them out as finished byte images. Each Build
// function fills a Canvas from the tables, frames first and texts over them, and returns its
// bytes; being consteval, it turns a help row that is too long into a build error. Other code gets
// an image by ScreenId through ScreenImage or by number through kListerScreens. The help entry
// there is a function instead of an image, because its three pages are loaded one by one, each
// given its title at run time and held until a key is pressed.
constexpr uint8_t kMark = 0xFE;

// ---- MAINSCREEN

struct Label {
  // Row comes before column here, while Canvas::Text takes the column first; the builder swaps
  // them.
  int row, col;
  std::string_view text;
};

struct InfoBox {
  int top, bottom;
  std::string_view name;
  int name_col;
  // `frame` also colours the box's name, which is written into the top border; `text` also colours
  // the labels.
  uint8_t frame, text;
  // A box with fewer than four labels ends its list with {}, whose empty text the builder skips.
  Label labels[4];
  int bar_row;  // 0: no bar
  uint8_t bar;
};

constexpr int kBoxLeft = 2;
constexpr int kBoxRight = 77;

// These positions are tied to kFieldPlaces in status_screen.cpp, which puts the values in the gaps
// between the labels. "DirPath:" starts at column 3 and ends at 10, its value takes 12 to 35, and
// "DirName:" follows at 37. Moving a label means changing the field there too. The high digits of
// the box colours (5, 2, 3, 6) likewise match the digits in that file's colour strings.
constexpr InfoBox kInfoBoxes[] = {
    {6, 9, "DIRECTORY INFORMATION", 30, 0x5E, 0x5B,
     {{7, 3, "DirPath:"}, {7, 37, "DirName:"}, {7, 55, "# of Files:"}, {8, 3, "Description:"}}, 8, 0x5C},
    {11, 14, "FILE INFORMATION", 32, 0x2B, 0x2E,
     {{12, 3, "FileName:"}, {12, 27, "Size:"}, {12, 43, "File No:"}, {13, 3, "Description:"}}, 12, 0x2C},
    {16, 18, "TOTALS", 37, 0x31, 0x3B,
     {{17, 3, "Total Files:"}, {17, 23, "Elapsed Time:"}, {17, 56, "Total Bytes:"}, {}}, 0, 0},
    {20, 23, "MISCELLANEOUS", 34, 0x6A, 0x6E,
     {{21, 3, "Command Line Used:"}, {21, 54, "Drive Type:"}, {22, 51, "File Sharing:"}, {}}, 0, 0},
};

consteval ScreenImageBytes BuildMainScreen() {
  Canvas c(0x0F);
  c.Box(kBoxLeft, 2, kBoxRight, 4, kDouble, 0x1F, 0x1F);
  c.Shadow(kBoxLeft, 2, kBoxRight, 4);
  for (const InfoBox& box : kInfoBoxes) {
    c.Box(kBoxLeft, box.top, kBoxRight, box.bottom, kSingle, box.frame, box.text);
    // Written after the box, since the name replaces part of the border just drawn on the same
    // row.
    c.Text(box.name_col, box.top, box.name, box.frame);
    for (const Label& label : box.labels)
      if (!label.text.empty()) c.Text(label.col, label.row, label.text, box.text);
    // The brackets fall on columns 65 and 76, just inside the right frame at 77, and leave columns
    // 66 to 75 for the ten cells that Progress fills.
    if (box.bar_row != 0) c.Text(65, box.bar_row, "[          ]", box.bar);
    c.Shadow(kBoxLeft, box.top, kBoxRight, box.bottom);
  }
  return c.Bytes();
}

// ---- Help pages

constexpr uint8_t kHelpPage = 0x3F;
constexpr uint8_t kHelpFrame = 0x3B;
constexpr uint8_t kSwitchName = 0x31;
constexpr uint8_t kDescription = 0x30;
constexpr uint8_t kPlaceholder = 0x34;
constexpr uint8_t kMarkAttr = 0xBC;
constexpr uint8_t kDocLine = 0x3E;
constexpr uint8_t kKeyLine = 0x3A;
constexpr uint8_t kExample = 0x3F;
constexpr uint8_t kExplanation = 0x38;
constexpr uint8_t kHeading = 0x35;

struct SwitchRow {
  // True puts the mark in column 2, left of the text; the legend at the foot of the page explains
  // it.
  bool marked;
  std::string_view text;
};

// Seventeen rows are the most a page can hold: they fill rows 4 to 20, and the divider is on row
// 21.
constexpr SwitchRow kPage1[] = {
    {false, "/*      This places the default settings in the VANTRIX.LOG file."},
    {false, "/+      Appends the new report file to an existing one."},
    {true, "/2      Toggles the usage of file sharing."},
    {false, "/A      Builds a new, complete, VANTRIX.INC and runs the program."},
    {false, "/A!     Same as above, but doesn't run the program."},
    {false, "/A{fn}  Builds complete inclusion file called {fn} and runs program."},
    {false, "/A!{fn} Same as above, but doesn't run program."},
    {false, "/C      Executes the VTXCFG.EXE configuration editor program."},
    {false, "/DA{x}  Only lists directories whose DAR matches {x}"},
    {false, "/DS{#}  Only lists directories whose DSL matches {#}"},
    {true, "/F      Build FILES.BBS type files in each hard drive dir. Uses datafilename."},
    {true, "/FF     Build FILES.BBS files in each hard drive directory."},
    {true, "/F{fn}  Files FILES.BBS type files in each directory called {fn}"},
    {true, "/G      Toggles the inclusion of GIF graphic file size and resolution."},
    {true, "/H      Toggles the stripping of high and low ASCII characters from listing."},
    {false, "/I{fn}  Uses {fn} for the inclusion control file."},
    {false, "/I:{xx} Lists only those files listed in the directory called {xx}"},
};

constexpr SwitchRow kPage2[] = {
    {false, "/DEBUG   Turn on debug reporting in VXSTRING.LOG"},
    {true, "/E       Toggle inclusion of extended file descriptions."},
    {false, "/K{fs}   List only those files who match the file specification {fs}"},
    {true, "/L       Toggle VANTRIX.LOG usage."},
    {true, "/M       Toggle inclusion of extended file information."},
    {false, "/N       List files 14 days old and newer only."},
    {false, "/N{days} List files {days} old and newer only."},
    {false, "/O{fn}   Route output file to {fn}"},
    {true, "/Q       Toggle screen updating on/off."},
    {false, "/R{drs}  Marks {drs} drives as CD-ROMs."},
    {true, "/V       Toggle inclusion of extended directory information."},
    {true, "/W       Toggle usage of WWIV color codes in listing."},
    {true, "/W{fn}   Same as abvove.  If turned on, use {fn} as custom color file."},
    {true, "/X       Toggles program's searching for file's physical existance on HD."},
    {true, "/Z       Toggles program's using the file's DOS file date (on HD)."},
    {false, "/!       Tell VANTRIX to ignore listing any CD-ROM directories."},
};

struct ExampleRow {
  // Rows are given outright, so the gaps at 9 and 15 are what separates the examples.
  int row;
  bool command;  // a command line, else its explanation
  std::string_view text;
};

constexpr ExampleRow kExamples[] = {
    {5, true, "  VANTRIX /E /* /G /Z"},
    {6, false, "    Include extended descriptions (assuming they're off in VANTRIX.INI),"},
    {7, false, "    Include GIF image resolutions and size (ditto), Use file's DOS date"},
    {8, false, "    instead of WWIV's."},
    {10, true, "  VANTRIX /C /M"},
    {11, false, "    Run configuration editor, include extra file information (assuming it is"},
    {12, false, "    turned off in VANTRIX.INI).  NOTE: Using /C *by itself* will cause the"},
    {13, false, "    program to run the configuration editor only.  It will not process any"},
    {14, false, "    files."},
    {16, true, "  VANTRIX /RDEF /FF /2 /KST*.* /+ /OOTHER.LST"},
    {17, false, "    Mark drives D: E: and F: as CD-ROMs, make FILES.BBS files in each HD"},
    {18, false, "    directory, use file sharing code, list only files that match ST*.*,"},
    {19, false, "    append this list to the last, write output list to OTHER.LST"},
};

constexpr int kTextCol = 3;
constexpr int kMarkCol = 2;
// The frame's right side is in column kCols, so text has to end one column before it.
constexpr int kLastTextCol = kCols - 1;

constexpr std::string_view kDocText = "               SEE VANTRIX.DOC FOR MORE COMPLETE INFORMATION!";

// The frame, the empty title row and the dividing lines on row 3 and `divider_row`.
constexpr Canvas HelpFrame(int divider_row) {
  // Row 2 is left free between the top border and the divider on row 3; ShowHelpPage prints the
  // title there.
  Canvas c(kHelpPage);
  c.Box(1, 1, kCols, kRows, kDouble, kHelpFrame, kHelpPage);
  c.Divider(1, kCols, 3, kDouble, kHelpFrame);
  c.Divider(1, kCols, divider_row, kDouble, kHelpFrame);
  return c;
}

// The switch (the text up to its first space) in the name colour, the rest as description;
// placeholders in braces stand out in both.
constexpr void DrawSwitchRow(Canvas& c, int row, const SwitchRow& line) {
  // The last character's column is start plus length minus one. Reaching a throw during constant
  // evaluation is a compile error, so an overlong row can't get into an image.
  if (kTextCol + static_cast<int>(line.text.size()) - 1 > kLastTextCol) throw "help row too long";
  if (line.marked) c.Put(kMarkCol, row, kMark, kMarkAttr);
  bool in_name = true;
  bool in_braces = false;
  int col = kTextCol;
  for (char ch : line.text) {
    // The order of these tests decides the colours. In "/A!{fn} Same", "/A!" gets the name colour,
    // "{fn}" the placeholder colour, and the blank already counts as description. A brace wins
    // over both other states, and '}' ends it only after being drawn, so both braces are coloured
    // like the word inside them.
    if (ch == ' ') in_name = false;
    if (ch == '{') in_braces = true;
    uint8_t attr = in_braces ? kPlaceholder : in_name ? kSwitchName : kDescription;
    c.Put(col++, row, static_cast<uint8_t>(ch), attr);
    if (ch == '}') in_braces = false;
  }
}

consteval ScreenImageBytes BuildSwitchPage(const SwitchRow* rows, int count) {
  Canvas c = HelpFrame(21);
  // Rows start at 4, under the title's divider; a count above 17 would draw over the divider on
  // row 21 and the legend below it.
  for (int i = 0; i < count; ++i) DrawSwitchRow(c, 4 + i, rows[i]);
  constexpr std::string_view lead = "      Commands marked with ";
  c.Text(kTextCol, 22, lead, kHelpPage);
  // The lead is 27 characters long, so the mark lands in column 30 and the rest of the sentence
  // starts at 31 with its own blank. Taking the length from the text keeps the mark in place when
  // the wording changes.
  int mark_col = kTextCol + static_cast<int>(lead.size());
  c.Put(mark_col, 22, kMark, kMarkAttr);
  c.Text(mark_col + 1, 22, " toggle the settings found in VANTRIX.INI!", kHelpPage);
  c.Text(kTextCol, 23, kDocText, kDocLine);
  c.Text(kTextCol, 24, "                   Press any key to view the next screen.", kKeyLine);
  return c.Bytes();
}

consteval ScreenImageBytes BuildExamplePage() {
  // The divider is one row lower than on the switch pages, because this page has no legend line.
  Canvas c = HelpFrame(22);
  c.Text(kTextCol, 4, "Examples:", kHeading);
  for (const ExampleRow& line : kExamples) {
    if (kTextCol + static_cast<int>(line.text.size()) - 1 > kLastTextCol) throw "example row too long";
    c.Text(kTextCol, line.row, line.text, line.command ? kExample : kExplanation);
  }
  c.Text(kTextCol, 23, kDocText, kDocLine);
  c.Text(kTextCol, 24, "                           Press any key to exit.", kKeyLine);
  return c.Bytes();
}

// The image goes up first, since loading it afterwards would cover the title. The key wait comes
// last and keeps the page on screen until the reader is done.
void ShowHelpPage(const ScreenImageBytes& page, int number) {
  platform::Console& con = platform::TheConsole();
  con.LoadScreen(page.data());
  // The literal is split before the "c" because a hex escape takes every hex digit that follows:
  // joined, it would be read as \x05c.
  std::string title = Format("\x03o\x05" "c%s HELP, SCREEN %d", kVersion, number);
  PrintText(center(title, 80), 2, title);
  con.GetPlainKey();
}

}  // namespace

// A constexpr variable is normally private to its source file. The extern declarations in
// screens.h, seen first, are what let other files link to these images.
constexpr ScreenImageBytes MAINSCREEN = BuildMainScreen();
constexpr ScreenImageBytes HELPSCREEN1 = BuildSwitchPage(kPage1, static_cast<int>(std::size(kPage1)));
constexpr ScreenImageBytes HELPSCREEN2 = BuildSwitchPage(kPage2, static_cast<int>(std::size(kPage2)));
constexpr ScreenImageBytes HELPSCREEN3 = BuildExamplePage();

const uint8_t* ScreenImage(ScreenId id) {
  switch (id) {
    case ScreenId::kMain: return MAINSCREEN.data();
    case ScreenId::kHelp1: return HELPSCREEN1.data();
    case ScreenId::kHelp2: return HELPSCREEN2.data();
    case ScreenId::kHelp3: return HELPSCREEN3.data();
    case ScreenId::kError: return ERRORSCREEN.data();
  }
  // Reached only with a value that is no enumerator, such as a cast number.
  return nullptr;
}

namespace {
void ShowHelpPages() {
  ShowHelpPage(HELPSCREEN1, 1);
  ShowHelpPage(HELPSCREEN2, 2);
  ShowHelpPage(HELPSCREEN3, 3);
}
}  // namespace

// An entry has either an image or a function, and the other pointer is null. The numbers are the
// ones callers pass, so they needn't be consecutive: 3 is not used.
const NumberedScreen kListerScreens[3] = {
    {1, &MAINSCREEN, nullptr},
    {2, nullptr, ShowHelpPages},
    {4, &ERRORSCREEN, nullptr},
};
