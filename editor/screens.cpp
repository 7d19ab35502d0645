// The editor's stored screen images: the settings form and the inclusion-file maker's screen.
#include "editor/screens.h"

#include <string_view>


namespace {

using screendraw::Canvas;
using screendraw::kCols;
using screendraw::kDouble;
using screendraw::kDoubleTopBottom;

// A text-mode attribute keeps the background in its high four bits and the foreground in its low
// four: 0x07 is light grey on black, 0x1F bright white on blue.
constexpr uint8_t kBlack = 0x07;

// "[K] label": the brackets and the blank after them, the key, and the label in their own colours.
struct KeyColours {
  uint8_t bracket, key, label;
};

// Colours go by position, so the key must be exactly one character: in "[D] Quiet" index 1 is the
// key, 0, 2 and 3 take the bracket colour, and the label starts at 4.
constexpr void KeyLabel(Canvas& c, int col, int row, std::string_view text, const KeyColours& k) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t attr = i == 1 ? k.key : i < 4 ? k.bracket : k.label;
    c.Put(col + static_cast<int>(i), row, static_cast<uint8_t>(text[i]), attr);
  }
}

// A box's name set into its top line, centred over the box.
constexpr void BoxName(Canvas& c, int left, int right, int row, std::string_view name, uint8_t attr) {
  // Both edges belong to the box, hence the + 1. "COM PORTS" has 9 characters in 79 columns and
  // starts at 1 + 70 / 2 = 36.
  int width = right - left + 1;
  c.Text(left + (width - static_cast<int>(name.size())) / 2, row, name, attr);
}

// ---- CONFIGSCREEN

constexpr int kFormLeft = 1;
constexpr int kFormRight = 79;

struct Toggle {
  int col, row;
  std::string_view text;
};

// Columns and label lengths are tied to DrawValues, which writes the values at columns 24, 50 and
// 74. "[D] Quiet Mode      :" is 21 long and fills 2 to 22, leaving one blank before its value; a
// moved or longer label needs the value's column moved too.
constexpr Toggle kToggles[] = {
    {2, 16, "[D] Quiet Mode      :"}, {28, 16, "[H] Strip High ASCII:"}, {55, 16, "[L] DOS File Size:"},
    {2, 17, "[E] Verbose Listings:"}, {28, 17, "[I] File Existance  :"}, {55, 17, "[M] FILES.BBS    :"},
    {2, 18, "[F] More Information:"}, {28, 18, "[J] File Sharing    :"}, {55, 18, "[N] Extended Desc:"},
    {2, 19, "[G] GIF Resolutions :"}, {28, 19, "[K] WWIV Color Codes:"}, {55, 19, "[O] Write to Log :"},
};

struct Command {
  int col;
  std::string_view text;
};

constexpr Command kCommands[] = {
    {5, "[*] Quit & Save"}, {23, "[-] Quit & No Save"}, {44, "[!] Load Defaults"}, {64, "[/] INC Maker"}};
// Each divider leaves a blank after the command on its left: "[*] Quit & Save" fills columns 5 to
// 19, the divider stands at 21 and the next command starts at 23.
constexpr int kCommandDividers[] = {21, 42, 62};

// Being consteval, the picture is drawn by the compiler, and the program holds only the finished
// bytes.
consteval ScreenImageBytes BuildConfigScreen() {
  Canvas c(kBlack);

  // Title box.
  c.Box(kFormLeft, 1, kFormRight, 3, kDouble, 0x1F, 0x1F);
  c.Shadow(kFormLeft, 1, kFormRight, 3);

  // File names.
  c.Box(kFormLeft, 5, kFormRight, 9, kDoubleTopBottom, 0x2F, 0x21);
  constexpr KeyColours files{0x26, 0x2E, 0x21};
  // The label is 24 characters long and ends at column 25; the name's field starts at 27 in both
  // DrawValues and EditName.
  KeyLabel(c, 2, 7, "[B] Default Inclusion  :", files);
  KeyLabel(c, 2, 8, "[C] Default Output File:", files);
  c.Shadow(kFormLeft, 5, kFormRight, 9);

  // Port addresses.
  c.Box(kFormLeft, 11, kFormRight, 13, kDoubleTopBottom, 0x5F, 0x5A);
  BoxName(c, kFormLeft, kFormRight, 11, "COM PORTS", 0x5F);
  // Ports stand 18 columns apart, at 6, 24, 42 and 60. DrawValues and EditPort use the same step
  // from column 11, so the two must change together.
  for (int n = 0; n < 4; ++n) {
    int col = 6 + 18 * n;
    c.Put(col, 12, '[', 0x54);
    c.Put(col + 1, 12, static_cast<uint8_t>('1' + n), 0x5C);
    c.Put(col + 2, 12, ']', 0x54);
    c.Put(col + 3, 12, ':', 0x5E);
  }
  c.Shadow(kFormLeft, 11, kFormRight, 13);

  // Options.
  c.Box(kFormLeft, 15, kFormRight, 20, kDoubleTopBottom, 0x3F, 0x35);
  BoxName(c, kFormLeft, kFormRight, 15, "TOGGLEABLE DEFAULTS", 0x3F);
  for (const Toggle& t : kToggles) KeyLabel(c, t.col, t.row, t.text, KeyColours{0x31, 0x3B, 0x35});
  c.Shadow(kFormLeft, 15, kFormRight, 20);

  // Commands.
  c.Box(2, 22, 79, 24, kDouble, 0x4F, 0x43);
  // Dividers are drawn after the box because they span its top and bottom rows too.
  for (int col : kCommandDividers) c.ColumnDivider(col, 22, 24, kDouble, 0x4F);
  for (const Command& k : kCommands) KeyLabel(c, k.col, 23, k.text, KeyColours{0x42, 0x4A, 0x43});

  // Prompt row.
  c.Fill(2, 25, 79, 25, ' ', 0x1F);
  return c.Bytes();
}

// ---- CONFIGSCREEN1

struct Piece {
  std::string_view text;
  uint8_t attr;
};

constexpr Piece kChoiceLine[] = {
    {"Press ", 0x12}, {"Y ", 0x1A}, {"to accept, ", 0x12}, {"N ", 0x1C}, {"to skip, or ", 0x12},
    {"A ", 0x1E},     {"to choose all the rest, ", 0x12},   {"Q ", 0x1D}, {"to quit", 0x12},
};

consteval ScreenImageBytes BuildMakerScreen() {
  Canvas c(kBlack);
  c.Box(1, 9, kCols, 18, kDouble, 0x1B, 0x1B);
  int col = 7;
  // Every piece starts where the one before it ended, trailing blank included: "Press " at 7, "Y "
  // at 13, "to accept, " at 15, the next at 26.
  for (const Piece& p : kChoiceLine) {
    c.Text(col, 10, p.text, p.attr);
    col += static_cast<int>(p.text.size());
  }
  c.Divider(1, kCols, 12, kDouble, 0x1B);
  // Rows 14 and 17, under the two headings, and row 11 are left for INCMaker to fill for each
  // directory.
  c.Text(3, 13, "DIRECTORY NAME:", 0x17);
  c.Divider(1, kCols, 15, kDouble, 0x1B);
  c.Text(3, 16, "DIRECTORY DESCRIPTION:", 0x17);
  return c.Bytes();
}

}  // namespace

// A constexpr object is private to its file by default; the extern declaration in screens.h is
// what lets other files link to it.
constexpr ScreenImageBytes CONFIGSCREEN = BuildConfigScreen();
constexpr ScreenImageBytes CONFIGSCREEN1 = BuildMakerScreen();
