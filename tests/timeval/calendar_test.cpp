// The calendar calls at the cycle's edges, then over every day of the 2^32
// seconds against a model that walks the days one by one.
#include "zel_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string text(const jul_date& d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u dow %u", unsigned{d.year},
                  unsigned{d.month}, unsigned{d.day}, unsigned{d.hour}, unsigned{d.minute},
                  unsigned{d.second}, unsigned{d.day_of_week});
    return buf;
}

jul_date from_secs(uint32_t secs) {
    jul_date d;
    time_jul_from_secs(secs, &d);
    return d;
}

struct calendar_case {
    uint32_t secs;
    jul_date date;
    const char* reading;
};

// Each row holds both ways: the count gives the date and the date the count.
const calendar_case exact_cases[] = {
    {0, {1980, 1, 6, 0, 0, 0, 6}, "the epoch, a Sunday"},
    {86400, {1980, 1, 7, 0, 0, 0, 0}, "one day later, a Monday"},
    {31190399, {1980, 12, 31, 23, 59, 59, 2}, "the last second of the leap year 1980"},
    {31190400, {1981, 1, 1, 0, 0, 0, 3}, "the cycle's first common year"},
    {36201600, {1981, 2, 28, 0, 0, 0, 5}, "a common year's last February day"},
    {36288000, {1981, 3, 1, 0, 0, 0, 6}, "and the March day after it"},
    {125798399, {1983, 12, 31, 23, 59, 59, 5}, "the last second of cycle 0"},
    {125798400, {1984, 1, 1, 0, 0, 0, 6}, "the first day of cycle 1"},
    {635860800, {2000, 2, 29, 12, 0, 0, 1}, "leap day 2000"},
    {788572799, {2004, 12, 31, 23, 59, 59, 4}, "New Year's Eve 2004"},
    {788572800, {2005, 1, 1, 0, 0, 0, 5}, "New Year 2005"},
    {3791577599, {2100, 2, 28, 23, 59, 59, 6}, "the last date both calendars share"},
    {3791577600, {2100, 2, 29, 0, 0, 0, 0}, "this calendar's leap day of 2100"},
    {3791664000, {2100, 3, 1, 0, 0, 0, 1}, "March 2100, a day behind Gregorian"},
    {4294535295, {2116, 2, 6, 6, 28, 15, 4}, "the last date of the range"},
    {4294535296, {1980, 1, 1, 0, 0, 0, 1}, "one second later the count wraps"},
    {4294967295, {1980, 1, 5, 23, 59, 59, 5}, "the largest count, the eve of the epoch"},
};

TEST(JulFromSecs, CycleEdgesAndTheWrap) {
    for (const auto& c : exact_cases)
        EXPECT_EQ(text(from_secs(c.secs)), text(c.date)) << c.reading;
}

TEST(JulToSecs, CycleEdgesAndTheWrap) {
    for (const auto& c : exact_cases)
        EXPECT_EQ(time_jul_to_secs(&c.date), c.secs) << c.reading;
}

// Fields outside their ranges enter the sum linearly; dates outside the
// range wrap or, before 1980, follow the cycle count that truncates.
TEST(JulToSecs, FieldsOutsideTheirRanges) {
    const calendar_case cases[] = {
        {2246400, {1980, 1, 32, 0, 0, 0, 0}, "day 32 of January is 1 February"},
        {2246400, {1980, 2, 1, 0, 0, 0, 0}, "1 February"},
        {86400, {1980, 1, 6, 24, 0, 0, 0}, "hour 24 is the next midnight"},
        {86400, {1980, 1, 7, 0, 0, 0, 0}, "the next midnight"},
        {2160000, {1980, 2, 0, 0, 0, 0, 0}, "day 0 is the eve of the month"},
        {65535, {1980, 1, 6, 0, 0, 65535, 0}, "the largest second field"},
        {3600, {1980, 1, 6, 0, 60, 0, 0}, "minute 60 is the next hour"},
        {4294621695, {2116, 2, 7, 6, 28, 15, 0}, "a day after the range wraps"},
        {4168304896, {1976, 1, 1, 0, 0, 0, 0}, "1976: its distance modulo 2^32"},
        {94262400, {1979, 1, 1, 0, 0, 0, 0}, "1979 counts as cycle 0, as 1983"},
        {94262400, {1983, 1, 1, 0, 0, 0, 0}, "1983"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(time_jul_to_secs(&c.date), c.secs) << c.reading << ": " << text(c.date);
    EXPECT_EQ(text(from_secs(4294621695)), text(jul_date{1980, 1, 1, 23, 59, 59, 1}));
}

TEST(JulToSecs, IgnoresDayOfWeek) {
    jul_date d{2000, 2, 29, 12, 0, 0, 0};
    for (uint16_t dow : {0, 1, 6, 7, 0x8000, 0xFFFF}) {
        d.day_of_week = dow;
        EXPECT_EQ(time_jul_to_secs(&d), 635860800u) << "day_of_week " << dow;
    }
}

// Months above 12 carry into the years, month 0 is the December before:
// each row names the date it must equal.
TEST(JulToSecsMonthCarry, MonthsOutsideTheYearCarry) {
    const struct {
        jul_date date, same_as;
        const char* reading;
    } cases[] = {
        {{1980, 13, 1, 0, 0, 0, 0}, {1981, 1, 1, 0, 0, 0, 0}, "13 is next January"},
        {{1983, 14, 29, 0, 0, 0, 0}, {1984, 2, 29, 0, 0, 0, 0}, "into a leap February"},
        {{1980, 25, 1, 0, 0, 0, 0}, {1982, 1, 1, 0, 0, 0, 0}, "25 is two years on"},
        {{1980, 24, 31, 0, 0, 0, 0}, {1981, 12, 31, 0, 0, 0, 0}, "24 is next December"},
        {{1981, 0, 1, 0, 0, 0, 0}, {1980, 12, 1, 0, 0, 0, 0}, "0 is last December"},
        {{1984, 0, 31, 12, 0, 0, 0}, {1983, 12, 31, 12, 0, 0, 0}, "0 across a cycle"},
        {{2101, 0, 1, 0, 0, 0, 0}, {2100, 12, 1, 0, 0, 0, 0}, "0 after leap 2100"},
        {{1980, 65535, 1, 0, 0, 0, 0}, {7441, 3, 1, 0, 0, 0, 0}, "the largest month"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(time_jul_to_secs(&c.date), time_jul_to_secs(&c.same_as)) << c.reading;

    // 31 days before 1980-01-01, modulo 2^32: not December 1983, whose count
    // a cycle count of 1979 that truncates toward zero would give.
    jul_date before_range{1980, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(time_jul_to_secs(&before_range), 4294535296u - 31u * 86400u);
    // A carry past year 65,535 is not lost to the 16-bit field.
    jul_date year_65536{65535, 13, 1, 0, 0, 0, 0};
    jul_date year_65536_by_day{65535, 12, 32, 0, 0, 0, 0};
    EXPECT_EQ(time_jul_to_secs(&year_65536), time_jul_to_secs(&year_65536_by_day));
}

// The model: a date advanced one day at a time, every fourth year leap.
struct model_day {
    uint16_t year = 1980, month = 1, day = 1, day_of_week = 1; // 1980-01-01, a Tuesday
    void advance() {
        static const uint16_t length[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        uint16_t last = length[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0);
        day_of_week = (day_of_week + 1) % 7;
        if (++day > last) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    jul_date at(uint16_t h, uint16_t m, uint16_t s) const {
        return {year, month, day, h, m, s, day_of_week};
    }
};

// Every day of the range, 1980-01-01 (the count 4,294,535,296) to
// 2116-02-06 06:28:15 (4,294,535,295, where the count wraps back to the
// first day): its first and last second, and one second between that moves
// from day to day, each both ways.
TEST(CalendarSweep, EveryDayAgreesWithTheModel) {
    const uint32_t days = 49711; // 49,710 whole days and 23,296 s of the next
    const uint32_t last_day_secs = 23296;
    model_day model;
    uint32_t first = 4294535296u;
    for (uint32_t n = 0; n < days; ++n, first += 86400u, model.advance()) {
        const uint32_t length = n + 1 == days ? last_day_secs : 86400u;
        const uint32_t between = (n * 7919u + 4099u) % length;
        const uint32_t offsets[] = {0, between, length - 1};
        for (uint32_t offset : offsets) {
            const uint32_t s = first + offset;
            const jul_date want = model.at(static_cast<uint16_t>(offset / 3600),
                                           static_cast<uint16_t>(offset / 60 % 60),
                                           static_cast<uint16_t>(offset % 60));
            const jul_date got = from_secs(s);
            ASSERT_EQ(text(got), text(want)) << "seconds " << s;
            ASSERT_EQ(time_jul_to_secs(&want), s) << text(want);
            ASSERT_EQ(time_jul_to_secs(&got), s) << text(got);
        }
        if (n + 1 == days) {
            EXPECT_EQ(text(model.at(6, 28, 15)), text(jul_date{2116, 2, 6, 6, 28, 15, 4}));
            EXPECT_EQ(first + last_day_secs, 4294535296u) << "the range closes on itself";
        }
    }
}

} // namespace
