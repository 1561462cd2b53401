/*
 * Converts between calendar records and milliseconds since 1601, going through whole days since
 * 1970 in both directions. The day arithmetic works on years that start in March and on 400-year
 * eras, which all have the same length. Converting to milliseconds expects a record that passes
 * the validity check, as nothing is checked again on the way.
 */
#include "civil_time.h"

#include "emu/plumbing/utc_text.h"

namespace zel {

namespace {

constexpr int64_t kMsPerDay = 86'400'000;
constexpr int64_t kDays1601To1970 = 134'774;
constexpr int64_t kDaysPer400Years = 365 * 400 + 97;
// Days from 0000-03-01 to 1970-01-01: the shifted year below starts in
// March, so that the leap day ends it.
constexpr int64_t kDays0000To1970 = 719'468;

bool is_leap(uint32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days since 1970-01-01 of a date (all years here are after 0).
int64_t days_from_civil(int64_t y, uint32_t m, uint32_t d) {
    // January and February belong to the year before: 2000-02-29 is counted in year 1999, as its
    // last day.
    y -= m <= 2;
    const int64_t era = y / 400;
    const int64_t year_of_era = y - era * 400;
    // (153 * n + 2) / 5 is the number of days before the n-th month counted from March: 0 for
    // March, 31 for April, 61 for May.
    const int64_t day_of_year = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * kDaysPer400Years + day_of_era - kDays0000To1970;
}

void civil_from_days(int64_t days, SYSTEMTIME& t) {
    const int64_t z = days + kDays0000To1970;
    const int64_t era = z / kDaysPer400Years;
    const int64_t day_of_era = z - era * kDaysPer400Years;
    // The corrections take out the leap days before dividing by 365. Day 1460 is the leap day
    // ending year 3: 1460 - 1 = 1459 gives 3, where a plain 1460 / 365 would give 4.
    const int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // Inverse of the month formula: day 30 gives 152 / 153 = 0 (March), day 31 gives 157 / 153 = 1
    // (April).
    const int64_t mp = (5 * day_of_year + 2) / 153;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    t.year = static_cast<uint16_t>(year_of_era + era * 400 + (month <= 2));
    t.month = static_cast<uint16_t>(month);
    t.day = static_cast<uint16_t>(day_of_year - (153 * mp + 2) / 5 + 1);
}

} // namespace

uint16_t days_in_month(uint32_t year, uint32_t month) {
    static const uint16_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

bool systemtime_valid(const SYSTEMTIME& t) {
    // The month is checked before days_in_month, which uses it as an array index.
    return t.year >= SYSTEMTIME_YEAR_MIN && t.year <= SYSTEMTIME_YEAR_MAX && t.month >= 1 &&
           t.month <= 12 && t.day >= 1 && t.day <= days_in_month(t.year, t.month) && t.hour < 24 &&
           t.minute < 60 && t.second < 60 && t.milliseconds < 1000;
}

int64_t systemtime_to_ms(const SYSTEMTIME& t) {
    const int64_t days = days_from_civil(t.year, t.month, t.day) + kDays1601To1970;
    return days * kMsPerDay + ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.milliseconds;
}

SYSTEMTIME systemtime_from_ms(int64_t ms) {
    SYSTEMTIME t{};
    const int64_t days = ms / kMsPerDay;
    // Division truncates toward zero, so a negative count would leave a negative rest and wrong
    // time fields.
    int64_t rest = ms % kMsPerDay;
    civil_from_days(days - kDays1601To1970, t);
    t.day_of_week = static_cast<uint16_t>((days + 1) % 7); // 1601-01-01 was a Monday
    t.milliseconds = static_cast<uint16_t>(rest % 1000);
    rest /= 1000;
    t.second = static_cast<uint16_t>(rest % 60);
    rest /= 60;
    t.minute = static_cast<uint16_t>(rest % 60);
    t.hour = static_cast<uint16_t>(rest / 60);
    return t;
}

std::string systemtime_utc_text(const SYSTEMTIME& t) {
    return utc_text(systemtime_to_ms(t) - kMs1601To1970);
}

} // namespace zel
