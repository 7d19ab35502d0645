// Local time on POSIX: time, localtime_r, mktime, strftime; pauses with nanosleep.
#include "platform/clock.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace platform {

int64_t Now() {
  static const char* fixed = std::getenv("VANTRIX_CLOCK");
  if (fixed && *fixed) return std::strtoll(fixed, nullptr, 10);
  return static_cast<int64_t>(std::time(nullptr));
}

int64_t CoarseMilliseconds() {
  struct timespec ts;
#ifdef CLOCK_MONOTONIC_COARSE
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
#else
  clock_gettime(CLOCK_MONOTONIC, &ts);
#endif
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

CalendarTime ToLocal(int64_t seconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm {};
  CalendarTime r;
  if (!localtime_r(&t, &tm)) return r;
  r.year = tm.tm_year + 1900;
  r.month = tm.tm_mon + 1;
  r.day = tm.tm_mday;
  r.hour = tm.tm_hour;
  r.minute = tm.tm_min;
  r.second = tm.tm_sec;
  return r;
}

int64_t FromLocal(const CalendarTime& c) {
  struct tm tm {};
  tm.tm_year = c.year - 1900;
  tm.tm_mon = c.month - 1;
  tm.tm_mday = c.day;
  tm.tm_hour = c.hour;
  tm.tm_min = c.minute;
  tm.tm_sec = c.second;
  tm.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&tm));
}

std::string FormatLocal(const char* format, int64_t seconds, size_t limit) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm {};
  if (!localtime_r(&t, &tm)) return std::string();
  char buf[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  size_t n = strftime(buf, sizeof buf, format, &tm);  // time formats are program text
#pragma GCC diagnostic pop
  std::string s(buf, n);
  if (s.size() > limit) s.resize(limit);
  return s;
}

bool NoDelay() {
  static const char* v = std::getenv("VANTRIX_NODELAY");
  return v && v[0] == '1';
}

void PauseMs(int milliseconds) {
  if (milliseconds <= 0) return;
  struct timespec ts;
  ts.tv_sec = milliseconds / 1000;
  ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
  }
}

void CosmeticPauseMs(int milliseconds) {
  if (!NoDelay()) PauseMs(milliseconds);
}

}  // namespace platform
