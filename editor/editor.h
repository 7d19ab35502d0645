// The settings editor's state, owned by main for the whole run, and the routines that share it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/log_writer.h"
#include "common/screen_draw.h"
#include "common/settings.h"
#include "common/textfile.h"

constexpr const char* kEditorVersion = "VTXconfig v1.10";
constexpr const char* kEditorLogName = "VANTRIX.LOG";
constexpr const char* kEditorLogTime = "%B %d, %Y at %H:%M.%S";

// Thrown by bye() to end the editor with an exit status; main catches it.
struct EditorExit {
  int status;
};

struct Editor {
  IniRec INI;
  uint8_t OkDebug = 0;
  bool Finished = false;
  bool MustSave = false;  // no settings file at start-up: quitting without saving saves all the same
  std::unique_ptr<LogWriter> LogFile;
  // A line for standard error once the terminal is given back (why the editor ended, headless).
  std::string ExitNote;

  // Log, debug lines and shutdown (vtxc_lbt).
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void LogText(std::string_view text);
  void Debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
  [[noreturn]] void bye(int reason, const char* format, ...) __attribute__((format(printf, 3, 4)));
};

// vtxc_screens: the form and the maker's screen (the error screen is shared with the lister).
extern const ScreenImageBytes CONFIGSCREEN;
extern const ScreenImageBytes CONFIGSCREEN1;

// vtxc_msc
// Edits a field of `maxlen` cells (at most 80) at the cursor, starting from `s1`, until Enter (or the
// end of input); typed letters are upper-cased unless `low` is set. Returns the length of `*s`.
uint8_t Input(std::string* s, std::string_view s1, uint8_t maxlen, uint8_t low, uint8_t Color);
// Hexadecimal digits in either case; 0 for an empty text or one with any other character.
int32_t HexToLong(std::string_view HexString);
// 0 the maker's screen, 1 the form, 2 the error screen; any other number leaves the screen clear.
void DisplayScreen(uint8_t ScreenNumber);
uint8_t FileExist(Editor& ed, std::string_view FileName);
void SystemError(Editor& ed, int Error, std::string_view File);
