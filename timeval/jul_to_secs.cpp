#include "timeval.h"

// Days from 1980-01-01 to the first of `month` of `year`, modulo 2^32.
// Months 1 to 12 read the first twelve entries of a month table. Other
// months are mapped so that no read leaves a table: above 12 they carry
// into the years (month 13 is January of the next year), and month 0 is the
// 31 days of December before January of `year`, so month 0 of 1980 is
// December 1979 modulo 2^32 rather than that of 1983.
static uint32_t days_to_month(int32_t year, uint32_t month) {
    uint32_t back = 0;
    if (month == 0) {
        month = 1;
        back = 31;
    } else if (month > 12) {
        uint32_t m;
        year += static_cast<int32_t>(core_udiv32(month - 1u, 12u, &m));
        month = m + 1u;
    }
    uint32_t y = static_cast<uint32_t>(year) & 3u;
    // Truncates toward zero: years 1977 to 1979 count as cycle 0.
    int32_t cycles = (year - 1980) / 4;
    // cycle_year_start[0] is 0: one sum for every year of the cycle, with
    // no branch on the date.
    uint32_t before = cycle_year_start[y] + month_start_of_year[y == 0][month - 1u];
    return static_cast<uint32_t>(cycles) * JUL_CYCLE_DAYS + before - back;
}

// Every field enters linearly and nothing is checked: day 32 is the first of
// the next month, hour 24 the next midnight. day_of_week is not read.
extern "C" ZEL_API uint32_t time_jul_to_secs(const jul_date* date) {
    uint32_t days = days_to_month(date->year, date->month) + date->day - 1u;
    return ((days * 24u + date->hour) * 60u + date->minute) * 60u + date->second -
           JUL_EPOCH_OFFSET_SECS;
}
