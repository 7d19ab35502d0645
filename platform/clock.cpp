// Local time on POSIX: time, localtime_r, mktime, strftime; pauses with nanosleep.
#include "platform/clock.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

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

namespace {

// localtime_r, or nothing when the moment has no calendar time.
std::optional<struct tm> Localtime(int64_t seconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm {};
  if (!localtime_r(&t, &tm)) return std::nullopt;
  return tm;
}

constexpr int64_t kDay = 86400;

// The calendar time of seconds counted from 1970-01-01 00:00:00 on the clock of the time zone
// (days to civil dates in the proleptic Gregorian calendar, as gmtime counts them).
CalendarTime Civil(int64_t local) {
  int64_t days = local / kDay, rest = local % kDay;
  if (rest < 0) {
    rest += kDay;
    --days;
  }
  days += 719468;  // from 0000-03-01
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t of_era = days - era * 146097;
  const int64_t year_of_era = (of_era - of_era / 1460 + of_era / 36524 - of_era / 146096) / 365;
  const int64_t of_year = of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t m = (5 * of_year + 2) / 153;
  CalendarTime r;
  r.day = static_cast<int>(of_year - (153 * m + 2) / 5 + 1);
  r.month = static_cast<int>(m < 10 ? m + 3 : m - 9);
  r.year = static_cast<int>(year_of_era + era * 400 + (r.month <= 2 ? 1 : 0));
  r.hour = static_cast<int>(rest / 3600);
  r.minute = static_cast<int>(rest / 60 % 60);
  r.second = static_cast<int>(rest % 60);
  return r;
}

// localtime_r takes the C library's time-zone lock on every call, and threads converting side by
// side wait on it. Each thread keeps the offset from UTC of the UTC days it has converted in (from
// 1970 on, in pages of days allocated as they are met), for a day with one offset at its start,
// middle and end; a day with a change of offset, one outside the pages, or a change of TZ goes to
// localtime_r.
class OffsetDays {
 public:
  std::optional<int64_t> Offset(int64_t seconds) {
    const char* tz = std::getenv("TZ");
    if ((tz != nullptr) != has_tz_ || (tz && tz_ != tz)) {
      for (auto& page : pages_) page.reset();
      has_tz_ = tz != nullptr;
      tz_ = tz ? tz : "";
    }
    if (seconds < 0) return std::nullopt;
    const uint64_t day = static_cast<uint64_t>(seconds / kDay);
    if (day >= kPages * kPageDays) return std::nullopt;
    std::unique_ptr<Day[]>& page = pages_[day / kPageDays];
    if (!page) page = std::make_unique<Day[]>(kPageDays);
    Day& d = page[day % kPageDays];
    if (d.state == Day::kUnknown) {
      const int64_t start_of_day = static_cast<int64_t>(day) * kDay;
      std::optional<struct tm> start = Localtime(start_of_day), middle = Localtime(start_of_day + kDay / 2),
                               end = Localtime(start_of_day + kDay - 1);
      const bool uniform =
          start && middle && end && start->tm_gmtoff == middle->tm_gmtoff && middle->tm_gmtoff == end->tm_gmtoff;
      d.state = uniform ? Day::kUniform : Day::kChanging;
      if (uniform) d.offset = static_cast<int32_t>(start->tm_gmtoff);
    }
    if (d.state != Day::kUniform) return std::nullopt;
    return d.offset;
  }

 private:
  struct Day {
    enum : uint8_t { kUnknown, kUniform, kChanging } state = kUnknown;
    int32_t offset = 0;
  };
  static constexpr size_t kPageDays = 512;
  static constexpr size_t kPages = 128;  // 65,536 days: up to 2149, past every 32-bit moment
  std::unique_ptr<Day[]> pages_[kPages];
  bool has_tz_ = false;
  std::string tz_;
};

}  // namespace

CalendarTime ToLocal(int64_t seconds) {
  thread_local std::unique_ptr<OffsetDays> days = std::make_unique<OffsetDays>();
  if (std::optional<int64_t> offset = days->Offset(seconds)) return Civil(seconds + *offset);
  CalendarTime r;
  std::optional<struct tm> tm = Localtime(seconds);
  if (!tm) return r;
  r.year = tm->tm_year + 1900;
  r.month = tm->tm_mon + 1;
  r.day = tm->tm_mday;
  r.hour = tm->tm_hour;
  r.minute = tm->tm_min;
  r.second = tm->tm_sec;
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
