// The BBS's time stamps (daten): unsigned seconds since 1970 in local time.
#pragma once
#include <cstdint>
#include <string>

uint32_t date_to_daten();
// "MM/DD/YY", the year's last two digits.
std::string daten_to_date(uint32_t daten);
