// Local time for the programs: the current moment, calendar conversions, formatting, pauses.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Seconds since 1970-01-01 00:00:00. VANTRIX_CLOCK=SECONDS fixes the clock (tests, reproducible runs).
int64_t Now();

// A monotonic clock in milliseconds, cheap to read and a few milliseconds coarse: for "at most
// this often" checks made many times a second.
int64_t CoarseMilliseconds();

struct CalendarTime {
  int year = 1970;  // full year
  int month = 1;    // 1-12
  int day = 1;      // 1-31
  int hour = 0, minute = 0, second = 0;
};

CalendarTime ToLocal(int64_t seconds);
int64_t FromLocal(const CalendarTime& t);

// strftime in the C locale (English month names); the result is cut to `limit` characters.
std::string FormatLocal(const char* format, int64_t seconds, size_t limit = 79);

// Cosmetic pauses (banner, goodbye) are skipped with VANTRIX_NODELAY=1; PauseMs always waits.
bool NoDelay();
void PauseMs(int milliseconds);
void CosmeticPauseMs(int milliseconds);

}  // namespace platform
