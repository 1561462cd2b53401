// The platform clock's calendar against an obviously correct slow one: every
// day from 1601-01-01 to 30827-12-31, one after the other.
#include "emu/kernel/civil_time.h"

#include <gtest/gtest.h>

namespace {

// The start matches millisecond 0 of the clock under test. Weekdays run from 0 for Sunday to 6 for
// Saturday.
struct day {
    uint32_t year = 1601, month = 1, date = 1, weekday = 1; // 1601-01-01, a Monday
};

void advance(day& d) {
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    // Entry 0 only fills the place, so that months 1 to 12 index the table directly. After 28
    // February 1900, not a leap year, the date becomes 29, exceeds 28 and rolls over to 1 March.
    const uint32_t length[13] = {0, 31, leap ? 29u : 28u, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    d.weekday = (d.weekday + 1) % 7;
    if (++d.date <= length[d.month])
        return;
    d.date = 1;
    if (++d.month <= 12)
        return;
    d.month = 1;
    ++d.year;
}

TEST(CivilTime, EveryDayOfTheRangeBothWays) {
    constexpr int64_t kMsPerDay = 86'400'000;
    day d;
    int64_t days = 0;
    for (; d.year <= SYSTEMTIME_YEAR_MAX; advance(d), ++days) {
        // The weekday is given as 0 whatever the day, so the conversion back has to work it out
        // from the count alone.
        const SYSTEMTIME noon{static_cast<uint16_t>(d.year),
                              static_cast<uint16_t>(d.month),
                              0,
                              static_cast<uint16_t>(d.date),
                              12,
                              0,
                              0,
                              0};
        ASSERT_TRUE(zel::systemtime_valid(noon)) << d.year << "-" << d.month << "-" << d.date;
        // Day 1, 1601-01-02, gives 86,400,000 + 43,200,000 = 129,600,000.
        const int64_t ms = days * kMsPerDay + 12 * 3'600'000;
        ASSERT_EQ(zel::systemtime_to_ms(noon), ms) << d.year << "-" << d.month << "-" << d.date;
        const SYSTEMTIME back = zel::systemtime_from_ms(ms);
        ASSERT_TRUE(back.year == d.year && back.month == d.month && back.day == d.date &&
                    back.day_of_week == d.weekday && back.hour == 12)
            << d.year << "-" << d.month << "-" << d.date;
        // One past the month's last day must be refused, such as 31 April.
        if (d.date == zel::days_in_month(d.year, d.month)) {
            SYSTEMTIME next = noon;
            ++next.day;
            ASSERT_FALSE(zel::systemtime_valid(next))
                << d.year << "-" << d.month << "-" << next.day;
        }
    }
    // 29,227 years of 365 days are 10,667,855, and 7,087 leap days make up the rest.
    EXPECT_EQ(days, 10'674'942) << "the days of 29,227 Gregorian years";
}

} // namespace
