// The field editor, hexadecimal input, the editor's screens, file existence and child programs.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>

#include "common/error_screen.h"
#include "common/format.h"
#include "common/output.h"
#include "editor/editor.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/shell.h"

namespace {

// The shaded block of code page 437; it marks the cells of a field that hold no text.
constexpr uint8_t kEmptyCell = 0xB1;
constexpr int kFieldLimit = 80;

// Extended keys start at 256, so they cannot collide with a byte: Home, scan code 71, becomes 327.
enum Key : int {
  kBackspace = 8,
  kEnter = 13,
  kEsc = 27,
  kExtended = 256,
  kHome = kExtended + 71,
  kLeft = kExtended + 75,
  kRight = kExtended + 77,
  kEnd = kExtended + 79,
  kInsert = kExtended + 82,
  kDelete = kExtended + 83,
};

// A key as the field editor sees it: a byte, or 256 plus the scan code of an extended key. The end of
// input reads as Enter.
int ReadFieldKey(platform::Console& con) {
  // A zero byte announces an extended key, and the next read brings its scan code.
  int key = con.GetCh();
  if (key == 0) {
    int code = con.GetCh();
    key = code < 0 ? kEnter : kExtended + code;
  }
  return key < 0 ? kEnter : key;
}

void ShowInsertMode(bool insert) {
  print(72, 25, "\x05" "a\x03" "cINS %s", insert ? "\x03" "bON " : "\x03lOFF");
}

// The field's cells from `from` to the end of the text.
void DrawFrom(uint8_t color, int x, int y, const std::string& text, size_t from) {
  if (from < text.size()) DirectText(color, x - 1 + static_cast<int>(from), y - 1, std::string_view(text).substr(from));
}

void EmptyCell(uint8_t color, int x, int y, size_t at) {
  DirectText(color, x - 1 + static_cast<int>(at), y - 1, std::string(1, static_cast<char>(kEmptyCell)));
}

}  // namespace

// Edits a one-line field at the cursor, which the caller must have placed, and returns the text's
// length. s1 is the starting text; the work is done on a local copy, and *s is set only on Enter.
// With low at 0, letters are stored in upper case.
uint8_t Input(std::string* s, std::string_view s1, uint8_t maxlen, uint8_t low, uint8_t Color) {
  platform::Console& con = platform::TheConsole();
  const int x = con.cursor_x;
  const int y = con.cursor_y;
  const size_t width = maxlen > kFieldLimit ? kFieldLimit : maxlen;

  // DirectText counts columns and rows from 0, the cursor from 1, hence the - 1 in each call.
  DirectText(Color, x - 1, y - 1, std::string(width, static_cast<char>(kEmptyCell)));
  std::string text(s1.substr(0, kFieldLimit));
  DrawFrom(Color, x, y, text, 0);
  size_t pos = 0;
  bool insert = true;
  ShowInsertMode(insert);
  con.NormalCursor();

  for (bool done = false; !done;) {
    con.GotoXY(x + static_cast<int>(pos), y);
    int key = ReadFieldKey(con);
    size_t len = text.size();
    switch (key) {
      case kEnter:
        done = true;
        break;
      // Esc only empties the field and editing goes on; a caller sees an empty text once Enter
      // follows.
      case kEsc:
        for (size_t i = len; i-- > 0;) EmptyCell(Color, x, y, i);
        text.clear();
        pos = 0;
        break;
      case kBackspace:
        if (pos == 0) break;
        if (pos == len) {
          EmptyCell(Color, x, y, len - 1);
          text.pop_back();
          pos = text.size();
        } else {
          // Inside the text the tail moves one cell left and the cell it frees is shaded again: in
          // "abcd" at position 2, b goes, "cd" is redrawn from cell 1 and cell 3 is emptied.
          text.erase(--pos, 1);
          DrawFrom(Color, x, y, text, pos);
          EmptyCell(Color, x, y, text.size());
        }
        break;
      case kDelete:
        if (pos == len) break;
        text.erase(pos, 1);
        DrawFrom(Color, x, y, text, pos);
        EmptyCell(Color, x, y, text.size());
        break;
      case kHome:
        pos = 0;
        break;
      case kEnd:
        pos = len;
        break;
      case kLeft:
        if (pos > 0) --pos;
        break;
      case kRight:
        if (pos != len && pos != width) ++pos;
        break;
      case kInsert:
        insert = !insert;
        ShowInsertMode(insert);
        break;
      default: {
        if (key >= kExtended) break;
        // Inserting needs a free cell in the field; overwriting needs only the cursor to stand
        // within it, so a full field can still be typed over.
        if (insert ? len >= width : pos >= width) break;
        char c = static_cast<char>(key);
        if (!low && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        DirectText(Color, x - 1 + static_cast<int>(pos), y - 1, std::string(1, c));
        // Overwriting, or typing at the end, changes one cell. An insertion in the middle also
        // pushes the tail right: b put into "acd" at 1 gives "abcd", and "cd" is redrawn from cell
        // 2.
        if (!insert || pos == len) {
          if (pos == len)
            text.push_back(c);
          else
            text[pos] = c;
          ++pos;
        } else {
          text.insert(pos, 1, c);
          ++pos;
          DrawFrom(Color, x, y, text, pos);
        }
        break;
      }
    }
  }
  *s = text;
  con.HideCursor();
  return static_cast<uint8_t>(text.size());
}

// Adds the digits from right to left, each worth 16 times the one before: "3F8" is 8 + 15 * 16 + 3
// * 256 = 1016. An empty text or any character that is not a hex digit gives 0, so a "0x" lead
// does too. Past eight digits the weight has wrapped to 0 and further digits add nothing.
int32_t HexToLong(std::string_view HexString) {
  uint32_t value = 0;
  uint32_t weight = 1;
  for (size_t i = HexString.size(); i-- > 0; weight *= 16) {
    char c = HexString[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    uint32_t digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<uint32_t>(c - 'A' + 10);
    else
      return 0;
    value += digit * weight;
  }
  return static_cast<int32_t>(value);
}

void DisplayScreen(uint8_t ScreenNumber) {
  platform::Console& con = platform::TheConsole();
  // Cleared first, so an unknown number leaves an empty screen.
  con.ClrScr();
  switch (ScreenNumber) {
    case 0:
      con.screen.Load(CONFIGSCREEN1.data());
      break;
    case 1:
      con.screen.Load(CONFIGSCREEN.data());
      break;
    case 2:
      con.screen.Load(ERRORSCREEN.data());
      break;
    default:
      break;
  }
}

uint8_t FileExist(Editor& ed, std::string_view FileName) {
  int error = dosfs::Attributes(FileName);
  if (error == 0) return 1;
  // Names containing ".EXT", in capitals, are reported missing without a debug line.
  if (FileName.find(".EXT") == std::string_view::npos) SystemError(ed, error, FileName);
  return 0;
}

// Turns an error code into a debug line and nothing more: with debugging off it leaves no trace,
// and codes not listed are passed over silently.
void SystemError(Editor& ed, int Error, std::string_view File) {
  std::string f(File);
  switch (Error) {
    case ENOENT:
      ed.Debug("ERR: Vantrix Configuration could not locate %s!", f.c_str());
      break;
    case EACCES:
      ed.Debug("ERR: Permission to access %s denied!", f.c_str());
      break;
    case ENOMEM:
      ed.Debug("ERR: %s requires more memory free to run!", f.c_str());
      break;
    case E2BIG:
      ed.Debug("ERR: Vantrix Configuration system error (ARGLIST). Please notify Orlath!");
      break;
    case ENOEXEC:
      ed.Debug("ERR: Vantrix Configuration system error (NOEXEC). Please notify Orlath!");
      break;
    default:
      break;
  }
}

uint8_t SystemExecute(Editor& ed, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string command = VFormat(format, args);
  va_end(args);
  if (command.size() > 160) command.resize(160);
  ed.Debug("Commandline: %s", command.c_str());
  const char* comspec = std::getenv("COMSPEC");
  platform::Console& con = platform::TheConsole();
  con.Suspend();
  // Without COMSPEC nothing is run and the result is ENOENT. Resume follows on both paths, so the
  // console comes back after a failure too.
  int error = comspec ? platform::RunThroughComspec(comspec, command) : ENOENT;
  con.Resume();
  if (error != 0) {
    // Reported before the log is released, as its line needs the open log; afterwards Log and
    // LogText drop what they are given.
    SystemError(ed, error, command);
    ed.LogFile.reset();
    return 0;
  }
  return 1;
}
