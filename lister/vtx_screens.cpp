// The stored screen images, drawn at compile time from boxes, texts and shadows, and DisplayScreen.
#include "lister/vtx_screens.h"

#include <iterator>
#include <string>
#include <string_view>

#include "common/format.h"
#include "common/output.h"
#include "lister/run.h"

namespace {

// Builds the full-screen text images the program shows and puts them on the console. Canvas writes
// cells into a byte array, and the Build functions combine its boxes, texts and shadows with
// tables of labels, switches, examples and letter shapes. They run at compile time, so at run time
// an image is a constant array that is loaded whole. DisplayScreen does the loading; text that
// varies, such as the version in a help title, has to be printed afterwards, since a load replaces
// the screen. ScreenImage hands out the same arrays by id.
constexpr int kCols = platform::Screen::kCols;
constexpr int kRows = platform::Screen::kRows;

struct Frame {
  uint8_t top_left, horizontal, top_right, vertical, bottom_left, bottom_right, left_tee, right_tee;
};
constexpr Frame kDouble{0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC, 0xCC, 0xB9};
constexpr Frame kSingle{0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9, 0xC3, 0xB4};

constexpr uint8_t kShadowAttr = 0x08;
constexpr uint8_t kFullBlock = 0xDB;
constexpr uint8_t kUpperHalf = 0xDF;
constexpr uint8_t kMark = 0xFE;

// An image under construction; columns and rows are 1-based. Drawing off the screen is a
// compile-time error, since the images are only ever built in constant evaluation.
class Canvas {
 public:
  // Every cell gets a blank in attr, so a builder draws only what differs from the background.
  constexpr explicit Canvas(uint8_t attr) { Fill(1, 1, kCols, kRows, ' ', attr); }

  constexpr void Put(int col, int row, uint8_t ch, uint8_t attr) {
    if (col < 1 || col > kCols || row < 1 || row > kRows) throw "cell off the screen";
    // Character and attribute alternate, row after row. With 80 columns, column 3 of row 2 is cell
    // 80 + 2 = 82, so its bytes are 164 and 165.
    size_t i = static_cast<size_t>(((row - 1) * kCols + (col - 1)) * 2);
    bytes_[i] = ch;
    bytes_[i + 1] = attr;
  }

  constexpr void Fill(int left, int top, int right, int bottom, uint8_t ch, uint8_t attr) {
    for (int row = top; row <= bottom; ++row)
      for (int col = left; col <= right; ++col) Put(col, row, ch, attr);
  }

  constexpr void Text(int col, int row, std::string_view text, uint8_t attr) {
    for (char c : text) Put(col++, row, static_cast<uint8_t>(c), attr);
  }

  // Frame on the outer cells, the inside filled with spaces.
  constexpr void Box(int left, int top, int right, int bottom, const Frame& f, uint8_t frame_attr,
                     uint8_t inside_attr) {
    Fill(left + 1, top + 1, right - 1, bottom - 1, ' ', inside_attr);
    Fill(left + 1, top, right - 1, top, f.horizontal, frame_attr);
    Fill(left + 1, bottom, right - 1, bottom, f.horizontal, frame_attr);
    Fill(left, top + 1, left, bottom - 1, f.vertical, frame_attr);
    Fill(right, top + 1, right, bottom - 1, f.vertical, frame_attr);
    Put(left, top, f.top_left, frame_attr);
    Put(right, top, f.top_right, frame_attr);
    Put(left, bottom, f.bottom_left, frame_attr);
    Put(right, bottom, f.bottom_right, frame_attr);
  }

  // A line across a box from its left frame to its right frame, joined to both.
  constexpr void Divider(int left, int right, int row, const Frame& f, uint8_t attr) {
    // Needs the box drawn first, because it replaces one cell on each side of the frame with a
    // tee.
    Fill(left + 1, row, right - 1, row, f.horizontal, attr);
    Put(left, row, f.left_tee, attr);
    Put(right, row, f.right_tee, attr);
  }

  // Blocks right of the box below its first row, half blocks under it shifted two columns.
  constexpr void Shadow(int left, int top, int right, int bottom) {
    // The box from (2, 2) to (77, 4) gets full blocks in column 78 on rows 3 and 4, and half
    // blocks on row 5 from column 4 to 78. A box therefore needs a free column at its right and a
    // free row below.
    Fill(right + 1, top + 1, right + 1, bottom, kFullBlock, kShadowAttr);
    Fill(left + 2, bottom + 1, right + 1, bottom + 1, kUpperHalf, kShadowAttr);
  }

  constexpr ScreenImageBytes Bytes() const { return bytes_; }

 private:
  ScreenImageBytes bytes_{};
};

// ---- MAINSCREEN

struct Label {
  int row, col;
  std::string_view text;
};

// One framed panel of the main screen. The frame attribute also colours the panel's name, which
// sits on the top frame line; labels with empty text just fill the array.
struct InfoBox {
  int top, bottom;
  std::string_view name;
  int name_col;
  uint8_t frame, text;
  Label labels[4];
  int bar_row;  // 0: no bar
  uint8_t bar;
};

constexpr int kBoxLeft = 2;
constexpr int kBoxRight = 77;

// Rows and columns are absolute. The bars have to agree with the Progress calls in DirectoryPass,
// which use column 66 on rows 8 and 12 with 0x5C and 0x2C. One row stays free between panels for
// the shadow: the first ends on row 9 and the next starts on row 11.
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
    // Written after Box, which would otherwise cover the name with its top line.
    c.Text(box.name_col, box.top, box.name, box.frame);
    for (const Label& label : box.labels)
      if (!label.text.empty()) c.Text(label.col, label.row, label.text, box.text);
    // The brackets fall on columns 65 and 76, leaving ten cells, 66 to 75, for the bar.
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
  bool marked;
  std::string_view text;
};

// These 17 rows fill the page from row 4 to row 20, right down to the divider on row 21. A further
// row would overwrite that divider and still compile, as Put checks only the screen edges.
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

// Each line names its own screen row, so skipped numbers such as 9 and 15 stay blank between
// examples.
struct ExampleRow {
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
// The last column holds the frame, so text stops one before it. With 80 columns, a line starting
// in column 3 has 77 cells.
constexpr int kLastTextCol = kCols - 1;

constexpr std::string_view kDocText = "               SEE VANTRIX.DOC FOR MORE COMPLETE INFORMATION!";

// The frame, the empty title row and the dividing lines on row 3 and `divider_row`.
constexpr Canvas HelpFrame(int divider_row) {
  Canvas c(kHelpPage);
  c.Box(1, 1, kCols, kRows, kDouble, kHelpFrame, kHelpPage);
  // Leaves row 2 enclosed and blank for the title that ShowHelpPage prints at run time.
  c.Divider(1, kCols, 3, kDouble, kHelpFrame);
  c.Divider(1, kCols, divider_row, kDouble, kHelpFrame);
  return c;
}

// The switch (the text up to its first space) in the name colour, the rest as description;
// placeholders in braces stand out in both.
constexpr void DrawSwitchRow(Canvas& c, int row, const SwitchRow& line) {
  // Put would accept the frame column, so the length is tested here against kLastTextCol.
  if (kTextCol + static_cast<int>(line.text.size()) - 1 > kLastTextCol) throw "help row too long";
  if (line.marked) c.Put(kMarkCol, row, kMark, kMarkAttr);
  bool in_name = true;
  bool in_braces = false;
  int col = kTextCol;
  for (char ch : line.text) {
    if (ch == ' ') in_name = false;
    if (ch == '{') in_braces = true;
    // Braces win over the name colour: in "/F{fn}  Files" the /F is drawn as name, {fn} as
    // placeholder, and the rest from the first space as description. The flag is set before this
    // line and cleared after Put, so both braces get the placeholder colour.
    uint8_t attr = in_braces ? kPlaceholder : in_name ? kSwitchName : kDescription;
    c.Put(col++, row, static_cast<uint8_t>(ch), attr);
    if (ch == '}') in_braces = false;
  }
}

consteval ScreenImageBytes BuildSwitchPage(const SwitchRow* rows, int count) {
  Canvas c = HelpFrame(21);
  for (int i = 0; i < count; ++i) DrawSwitchRow(c, 4 + i, rows[i]);
  constexpr std::string_view lead = "      Commands marked with ";
  c.Text(kTextCol, 22, lead, kHelpPage);
  // The lead is 27 characters, so the mark lands on column 30 and the sentence goes on at 31. The
  // mark is put separately because it has its own attribute.
  int mark_col = kTextCol + static_cast<int>(lead.size());
  c.Put(mark_col, 22, kMark, kMarkAttr);
  c.Text(mark_col + 1, 22, " toggle the settings found in VANTRIX.INI!", kHelpPage);
  c.Text(kTextCol, 23, kDocText, kDocLine);
  c.Text(kTextCol, 24, "                   Press any key to view the next screen.", kKeyLine);
  return c.Bytes();
}

// The divider is one row lower than on the switch pages, because this page has no footer line
// about marks.
consteval ScreenImageBytes BuildExamplePage() {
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

// ---- ERRORSCREEN

// A letter as a union of rectangles whose edges run through cell centres (letter-local cell
// coordinates, corners inclusive). The outline of the union is drawn in single lines.
struct Rect {
  // The far edges are boundaries and not squares: {0, 0, 2, 7} spans cells 0 to 2 across but
  // encloses only the unit squares 0 and 1.
  int x0, y0, x1, y1;
};

struct Letter {
  // Parts may overlap, since only their union counts. Spare slots stay {} and enclose no square.
  Rect parts[5];
};

constexpr int kLetterWidth = 10;
constexpr int kLetterHeight = 8;

constexpr Letter kE{{{0, 0, 2, 7}, {0, 0, 9, 1}, {0, 3, 7, 4}, {0, 6, 9, 7}, {}}};
constexpr Letter kR{{{0, 0, 2, 7}, {0, 0, 9, 1}, {7, 0, 9, 4}, {0, 3, 9, 4}, {6, 4, 8, 7}}};
constexpr Letter kO{{{0, 0, 2, 7}, {7, 0, 9, 7}, {0, 0, 9, 1}, {0, 6, 9, 7}, {}}};

// Whether the unit square whose top left corner is the centre of cell (x, y) is inside the letter.
constexpr bool Inside(const Letter& letter, int x, int y) {
  for (const Rect& r : letter.parts)
    if (r.x1 > r.x0 && r.x0 <= x && x + 1 <= r.x1 && r.y0 <= y && y + 1 <= r.y1) return true;
  return false;
}

// Each cell meets four unit squares; an edge of the outline leaves the cell toward a neighbour
// where the two squares beside that edge differ.
constexpr void DrawLetter(Canvas& c, int left, int top, const Letter& letter, uint8_t attr) {
  for (int y = 0; y < kLetterHeight; ++y)
    for (int x = 0; x < kLetterWidth; ++x) {
      bool nw = Inside(letter, x - 1, y - 1), ne = Inside(letter, x, y - 1);
      bool sw = Inside(letter, x - 1, y), se = Inside(letter, x, y);
      // With no square inside, the cell keeps the background. A cell with all four inside has no
      // edge and is written as a space, which fills the letter with attr.
      if (!nw && !ne && !sw && !se) continue;
      // Cell (0, 0) of kE has only se inside: sw and se differ, giving down, and ne and se differ,
      // giving east, so 0xDA is chosen. Going round the four squares the number of changes is
      // even, so a cell has no edge, two or four.
      bool up = nw != ne, down = sw != se, west = nw != sw, east = ne != se;
      uint8_t ch = ' ';
      // Four edges arise when just two diagonal squares are inside, which none of the characters
      // below can show; it stops the build.
      if (up && down && west && east) throw "outline crosses itself";
      if (up && down) ch = 0xB3;
      else if (west && east) ch = 0xC4;
      else if (down && east) ch = 0xDA;
      else if (down && west) ch = 0xBF;
      else if (up && east) ch = 0xC0;
      else if (up && west) ch = 0xD9;
      c.Put(left + x, top + y, ch, attr);
    }
}

// The word fills rows 7 to 14, exactly kLetterHeight. After loading this image bye prints its
// message below, on rows 17, 19 and 21.
consteval ScreenImageBytes BuildErrorScreen() {
  Canvas c(0x0E);
  c.Fill(1, 23, kCols, kRows, ' ', 0x0C);
  constexpr int left = 10, top = 7, right = 71, bottom = 14, gap = 2;
  c.Fill(left, top, right, bottom, ' ', 0x0F);
  const Letter* word[] = {&kE, &kR, &kR, &kO, &kR};
  // The band is 62 cells wide and the word 5 * 10 + 4 * 2 = 58, so 2 remain on each side. The
  // letters start on columns 12, 24, 36, 48 and 60, and the last one ends on 69.
  constexpr int margin = (right - left + 1 - 5 * kLetterWidth - 4 * gap) / 2;
  int col = left + margin;
  for (const Letter* letter : word) {
    DrawLetter(c, col, top, *letter, 0x4E);
    col += kLetterWidth + gap;
  }
  return c.Bytes();
}

void ShowHelpPage(const ScreenImageBytes& page, int number) {
  platform::Console& con = platform::TheConsole();
  con.screen.Load(page.data());
  // The literal is split before the c, which would otherwise be read as part of the hex escape.
  std::string title = Format("\x03o\x05" "c%s HELP, SCREEN %d", kVersion, number);
  PrintText(center(title, 80), 2, title);
  con.GetCh();
}

}  // namespace

constexpr ScreenImageBytes MAINSCREEN = BuildMainScreen();
constexpr ScreenImageBytes HELPSCREEN1 = BuildSwitchPage(kPage1, static_cast<int>(std::size(kPage1)));
constexpr ScreenImageBytes HELPSCREEN2 = BuildSwitchPage(kPage2, static_cast<int>(std::size(kPage2)));
constexpr ScreenImageBytes HELPSCREEN3 = BuildExamplePage();
constexpr ScreenImageBytes ERRORSCREEN = BuildErrorScreen();

// The pointer is to a static array: it stays valid for the whole run and must not be freed. An id
// without a case gives nullptr.
const uint8_t* ScreenImage(ScreenId id) {
  switch (id) {
    case ScreenId::kMain: return MAINSCREEN.data();
    case ScreenId::kHelp1: return HELPSCREEN1.data();
    case ScreenId::kHelp2: return HELPSCREEN2.data();
    case ScreenId::kHelp3: return HELPSCREEN3.data();
    case ScreenId::kError: return ERRORSCREEN.data();
  }
  return nullptr;
}

// 1 loads the main screen and 4 the error screen that bye uses, leaving the caller to print over
// them; 2 steps through the three help pages, taking a key after each. Other numbers leave the
// screen cleared.
void DisplayScreen(Run&, uint8_t screen_number) {
  platform::Console& con = platform::TheConsole();
  con.ClrScr();
  switch (screen_number) {
    case 1:
      con.screen.Load(MAINSCREEN.data());
      break;
    case 2:
      ShowHelpPage(HELPSCREEN1, 1);
      ShowHelpPage(HELPSCREEN2, 2);
      ShowHelpPage(HELPSCREEN3, 3);
      break;
    case 4:
      con.screen.Load(ERRORSCREEN.data());
      break;
    default:
      break;
  }
}
