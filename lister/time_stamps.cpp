// The BBS's time stamps: the current moment as a daten, and a daten as the date the long form shows.
#include "lister/time_stamps.h"

#include "common/format.h"
#include "platform/clock.h"

uint32_t date_to_daten() { return static_cast<uint32_t>(platform::Now()); }

std::string daten_to_date(uint32_t daten) {
  platform::CalendarTime t = platform::ToLocal(daten);
  // The last two digits of the year, as the record's own date text has them (2023 gives 23).
  return Format("%02d/%02d/%02d", t.month, t.day, t.year % 100);
}
