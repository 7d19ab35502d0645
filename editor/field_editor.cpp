// The field editor: one line of text edited in place on the screen, and hexadecimal input.
#include "editor/field_editor.h"

#include <cstddef>

#include "common/output.h"
#include "platform/console.h"

namespace {

constexpr uint8_t kEmptyCell = 0xB1;
constexpr int kFieldLimit = 80;

enum Key : int {
  kBackspace = 8,
  kEnter = 13,
  kEsc = 27,
  kExtended = platform::kExtendedKey,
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
  int key = con.GetKey();
  return key < 0 ? kEnter : key;
}

void ShowInsertMode(bool insert) {
  print(72, 25, "\x05" "a\x03" "cINS %s", insert ? "\x03" "bON " : "\x03lOFF");
}

// The field on the screen: `width` cells from column x of row y, showing the text from `first` on and
// empty cells after its end. A text longer than the field scrolls within it, so that nothing is drawn
// past the field and the cursor always stands on it or just after its last cell.
struct FieldView {
  int x, y;
  size_t width;
  uint8_t color;
  size_t first = 0;

  // How far the cursor may stand from the field's first cell: the width, or less at the screen's edge.
  size_t Span() const {
    size_t room = x < 80 ? static_cast<size_t>(80 - x) : 0;
    return width < room ? width : room;
  }
  void Follow(size_t pos, size_t len) {
    const size_t span = Span();
    if (pos < first) first = pos;
    if (pos > first + span) first = pos - span;
    size_t most = len > span ? len - span : 0;  // no empty cells while text is hidden on the left
    if (first > most) first = most;
  }
  void Draw(const std::string& text) const {
    std::string cells(width, static_cast<char>(kEmptyCell));
    for (size_t i = 0; i < width && first + i < text.size(); ++i) cells[i] = text[first + i];
    DirectText(color, x - 1, y - 1, cells);
  }
  int CursorColumn(size_t pos) const { return x + static_cast<int>(pos - first); }
};

}  // namespace

uint8_t Input(std::string* s, std::string_view s1, uint8_t maxlen, uint8_t low, uint8_t Color) {
  platform::Console& con = platform::TheConsole();
  const size_t width = maxlen > kFieldLimit ? kFieldLimit : maxlen;
  FieldView field{con.cursor_x(), con.cursor_y(), width, Color};

  std::string text(s1.substr(0, kFieldLimit));
  field.Draw(text);
  size_t pos = 0;
  bool insert = true;
  ShowInsertMode(insert);
  con.NormalCursor();

  for (bool done = false; !done;) {
    con.GotoXY(field.CursorColumn(pos), field.y);
    int key = ReadFieldKey(con);
    size_t len = text.size();
    switch (key) {
      case kEnter:
        done = true;
        break;
      case kEsc:
        text.clear();
        pos = 0;
        break;
      case kBackspace:
        if (pos == 0) break;
        text.erase(--pos, 1);
        break;
      case kDelete:
        if (pos == len) break;
        text.erase(pos, 1);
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
        if (insert ? len >= width : pos >= width) break;
        char c = static_cast<char>(key);
        if (!low && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (insert)
          text.insert(pos, 1, c);
        else if (pos == len)
          text.push_back(c);
        else
          text[pos] = c;
        ++pos;
        break;
      }
    }
    field.Follow(pos, text.size());
    field.Draw(text);
  }
  *s = text;
  con.HideCursor();
  return static_cast<uint8_t>(text.size());
}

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
