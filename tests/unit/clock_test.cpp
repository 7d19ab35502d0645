// Calendar conversions: ToLocal gives what localtime_r gives, through changes of offset and of TZ.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "tests/support/local_zone.h"

namespace {

// localtime_r's calendar time, as ToLocal has it.
std::string Expected(int64_t seconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm {};
  if (!localtime_r(&t, &tm)) return "none";
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

std::string Got(int64_t seconds) {
  const platform::CalendarTime c = platform::ToLocal(seconds);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                c.second);
  return text;
}

// Every 7 minutes and 13 seconds over a year, and each second around the changes of offset, in
// zones with summer time (a whole hour, half an hour), with none, and with a quarter-hour offset;
// the zone changed between them (the same days asked again) and on several threads at once.
TEST_F(LocalZone, ToLocalGivesWhatLocaltimeGives) {
  const char* zones[] = {"UTC", "EST5EDT,M3.2.0,M11.1.0", "CET-1CEST,M3.5.0,M10.5.0/3", "LHST-10:30LHDT-11,M10.1.0,M4.1.0",
                         "NPT-5:45", "<-03>3"};
  const int64_t from = 1672531200;  // 2023-01-01 00:00 UTC
  const int64_t to = from + 365 * 86400;
  for (const char* tz : zones) {
    Set(tz);
    std::vector<int64_t> moments;
    for (int64_t t = from; t < to; t += 7 * 60 + 13) moments.push_back(t);
    // Around each change of offset, found between the moments above.
    const size_t steps = moments.size();
    for (size_t i = 1; i < steps; ++i) {
      time_t a = static_cast<time_t>(moments[i - 1]), b = static_cast<time_t>(moments[i]);
      struct tm ta {}, tb {};
      localtime_r(&a, &ta);
      localtime_r(&b, &tb);
      if (ta.tm_gmtoff != tb.tm_gmtoff)
        for (int64_t t = moments[i - 1]; t <= moments[i]; ++t) moments.push_back(t);
    }
    for (int64_t t : {int64_t{0}, int64_t{86399}, int64_t{4294967295}, int64_t{-1}, int64_t{-86401}})
      moments.push_back(t);
    for (int64_t t : moments) ASSERT_EQ(Got(t), Expected(t)) << tz << " at " << t;
    std::vector<std::string> wrong(4);
    std::vector<std::thread> threads;
    for (size_t n = 0; n < wrong.size(); ++n)
      threads.emplace_back([&, n] {
        for (size_t i = n; i < moments.size(); i += wrong.size())
          if (Got(moments[i]) != Expected(moments[i])) {
            wrong[n] = std::to_string(moments[i]);
            return;
          }
      });
    for (std::thread& t : threads) t.join();
    for (const std::string& w : wrong) EXPECT_EQ(w, "") << tz << " on a thread";
  }
}

}  // namespace
