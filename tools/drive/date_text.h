// Dates as zeltime and the Python package read and print them: read as
// "YYYY-MM-DD HH:MM:SS", universal time on the time service's calendar, or
// any moment of RFC 3339 (moment_text.h); printed in RFC 3339
// ("2026-12-23T11:49:37Z"); weekday names in English.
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
// reach the caller as written. Any other text is read as a moment of RFC
// 3339 (an offset, a fraction of a second), which is the UTC date and time
// of that moment, the fraction cut. On failure returns false with a
// one-line reason in `error`.
bool parse_date_time(const std::string& text, jul_date& date, std::string& error);

// "YYYY-MM-DD HH:MM:SS" of year to second.
std::string format_date_time(const jul_date& date);
// "YYYY-MM-DDTHH:MM:SSZ" of year to second: RFC 3339 in UTC.
std::string format_rfc3339(const jul_date& date);
// A date the caller has read with parse_date_time, as it is printed back:
// RFC 3339 in UTC.
std::string date_rfc3339(const std::string& text);

// "Monday" for 0 to "Sunday" for 6; empty for any other value.
std::string_view weekday_name(uint16_t day_of_week);

} // namespace zel::drive

#endif
