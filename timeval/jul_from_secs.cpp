#include "timeval.h"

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
    // y is the largest with cycle_year_start[y] <= d (d < 1,461, so at most
    // 3): the count of years 1 to 3 that have begun by day d. Both searches
    // are counts of comparisons rather than loops: a loop's exit is a branch
    // on the date, which the processor guesses wrong for dates in no order
    // it can learn, at the price of the whole rest of the call each time.
    const uint32_t y =
        (d >= cycle_year_start[1]) + (d >= cycle_year_start[2]) + (d >= cycle_year_start[3]);
    out->year = static_cast<uint16_t>(1980u + 4u * cycles + y);
    uint32_t doy = d - cycle_year_start[y];
    out->day_of_week = static_cast<uint16_t>((cycle_year_weekday[y] + 5u * cycles + doy) % 7u);

    // Month k (from 0) begins by day 31k, so month doy / 32 has begun by
    // doy, and the next one at most: doy below table[12] keeps m at 11.
    const uint16_t* month_start = month_start_of_year[y == 0];
    uint32_t m = doy >> 5;
    m += doy >= month_start[m + 1];
    out->month = static_cast<uint16_t>(m + 1u);
    out->day = static_cast<uint16_t>(doy - month_start[m] + 1u);
}
