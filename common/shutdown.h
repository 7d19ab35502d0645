// How a program of the system ends: the ending, thrown from where it is decided up to main, and the
// one shutdown sequence main runs for it (the reason logged, the error screen, the goodbye).
#pragma once
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/reasons.h"
#include "common/run_log.h"

// The end of a run, with the reason's message (its text with the names given filled in).
struct Ending {
  Ending(Reason r, std::initializer_list<std::string_view> texts = {})
      : reason(r), message(ReasonMessage(r, texts)) {}
  Reason reason;
  std::string message;
};

// An end that bypasses the shutdown (the log could not be opened, the editor could not be started):
// the exit status and the line for standard error, if any.
struct DirectExit {
  int status;
  std::string note;
};

// What sets one program's shutdown apart from the other's.
struct ShutdownStyle {
  const char* program;       // the name the line for standard error starts with
  const char* version;       // the name and version on the error screen and the goodbye
  size_t screen_line_limit;  // the longest line of the error screen and the goodbye
  bool key_after_log;        // the error screen waits for its key after the reason is logged
  // The goodbye is shown even when the cosmetic pauses are off (then only the end of the program
  // would show it).
  bool goodbye_without_pause;
};

// The shutdown, the routine `bye`: the message is cut to the log's line limit; the end memory line
// (a debug line); for an error, the error screen (when the reason shows one) with its key wait and the
// "!!! Shutting down" line; the closing line; the goodbye for a second; the cursor at row 22 in light
// grey. The log stays open. Returns the line for standard error: for an error of a headless run, why
// it ended; else empty.
std::string bye(const ShutdownStyle& style, RunLog& log, const Ending& ending);
