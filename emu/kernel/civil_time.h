// The platform clock's calendar: SYSTEMTIME records and milliseconds since
// 1601-01-01 00:00:00 UTC on the proleptic Gregorian calendar (a year
// divisible by 4 is a leap year, except centuries not divisible by 400).
// This is the platform's calendar, not the time service's (which keeps a
// plain 4-year cycle): the two part on 2100-03-01.
#ifndef ZEL_EMU_KERNEL_CIVIL_TIME_H
#define ZEL_EMU_KERNEL_CIVIL_TIME_H

#include "platform/core_clock.h"

#include <cstdint>
#include <string>

namespace zel {

// Milliseconds from 1601-01-01 to 1970-01-01.
inline constexpr int64_t kMs1601To1970 = 11'644'473'600'000;

// True when every field but day_of_week is in range, for a date that
// exists and a year of SYSTEMTIME_YEAR_MIN..MAX.
bool systemtime_valid(const SYSTEMTIME& t);
// Milliseconds since 1601 of a valid record (day_of_week is not read).
int64_t systemtime_to_ms(const SYSTEMTIME& t);
// The record of a count of 0 or more, day_of_week included (0 = Sunday).
SYSTEMTIME systemtime_from_ms(int64_t ms);
// Days of `month` (1-12) in `year`.
uint16_t days_in_month(uint32_t year, uint32_t month);
// The moment of a valid record as utc_text.h writes it,
// "2030-01-01T00:00:00.000Z".
std::string systemtime_utc_text(const SYSTEMTIME& t);

} // namespace zel

#endif
