// The terminal backend for a terminal whose type is unknown, "dumb" or not given: plain ANSI/VT100
// drawing (cursor positioning, SGR colours, CP437 glyphs in UTF-8) and keys read raw from the tty,
// whose modes are put back on every way out.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace platform {

class Terminal;

// Null when the terminal's modes cannot be read or set.
std::unique_ptr<Terminal> OpenAnsiTerminal(const Console& console);

// Bytes typed on an ANSI terminal as keys in DOS form: a byte (CP437 for a UTF-8 character, 8 for
// DEL), or 0 and a scan code for the cursor, editing and function keys of VT100, VT220, xterm and
// the Linux console. Sequences without a PC key are dropped; a character without a CP437 glyph too.
class AnsiKeys {
 public:
  void Feed(std::string_view bytes);
  // The next key. Bytes that may still become a longer sequence (an Esc, the start of a UTF-8
  // character) wait for more unless `no_more` says none are coming: then they are keys as they stand.
  bool Next(int* key, bool no_more = false);
  // Whether bytes are waiting to become keys.
  bool Waiting() const { return !bytes_.empty(); }

 private:
  bool Decode(bool no_more);  // turns the first bytes into keys; false when they need more
  std::string bytes_;
  std::deque<int> keys_;
};

}  // namespace platform
