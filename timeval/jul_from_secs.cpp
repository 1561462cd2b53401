#include "timeval/timeval.h"

// Adding the five days modulo 2^32 makes the last 432,000 counts the days
// 1980-01-01 to 1980-01-05, so every count has a date and the range ends on
// 2116-02-06 06:28:15.
extern "C" ZEL_API void time_jul_from_secs(uint32_t secs, jul_date* out) {
    uint32_t s = secs + JUL_EPOCH_OFFSET_SECS;
    s = div_rem16(s, 60, &out->second);
    s = div_rem16(s, 60, &out->minute);
    uint32_t days = div_rem16(s, 24, &out->hour);

    uint16_t d;
    uint32_t cycles = div_rem16(days, JUL_CYCLE_DAYS, &d);
    // d < 1,461 = cycle_year_start[4]: the search stops at year 3 at the
    // latest, and doy stays below the year's length.
    uint32_t y = 0;
    while (d >= cycle_year_start[y + 1])
        ++y;
    out->year = static_cast<uint16_t>(1980u + 4u * cycles + y);
    uint32_t doy = d - cycle_year_start[y];
    out->day_of_week = static_cast<uint16_t>((cycle_year_weekday[y] + 5u * cycles + doy) % 7u);

    // Month k (from 0) begins by day 31k, so month doy / 32 has begun by
    // doy: the upward search starts there, at 11 at most, and takes one step
    // at most; doy below table[12] stops it at 11.
    const uint16_t* month_start = y == 0 ? leap_month_start : normal_month_start;
    uint32_t m = doy >> 5;
    while (doy >= month_start[m + 1])
        ++m;
    out->month = static_cast<uint16_t>(m + 1u);
    out->day = static_cast<uint16_t>(doy - month_start[m] + 1u);
}
