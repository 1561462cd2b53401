// Dates as zeltime and the Python package read and print them:
// "YYYY-MM-DD HH:MM:SS", universal time on the time service's calendar,
// weekday names in English.
#ifndef ZEL_TOOLS_DRIVE_DATE_TEXT_H
#define ZEL_TOOLS_DRIVE_DATE_TEXT_H

#include "zel_time.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zel::drive {

// Reads "YYYY-MM-DD HH:MM:SS" (a 'T' may stand for the space; any number of
// digits a field) into year to second and clears day_of_week. Each field must fit
// 16 bits, but nothing is checked against the calendar: day 32 or hour 24
// reach the caller as written. On failure returns false with a one-line
// reason in `error`.
bool parse_date_time(const std::string& text, jul_date& date, std::string& error);

// "YYYY-MM-DD HH:MM:SS" of year to second.
std::string format_date_time(const jul_date& date);

// "Monday" for 0 to "Sunday" for 6; empty for any other value.
std::string_view weekday_name(uint16_t day_of_week);

} // namespace zel::drive

#endif
