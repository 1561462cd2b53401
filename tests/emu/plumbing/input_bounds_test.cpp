// The bounds shared by the command line and the channels, at their edges.
#include "emu/plumbing/input_bounds.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

// The first four cases step one second across each end: 1980-01-06 00:00:00 is taken and the
// second before it is not; 2116-02-06 06:28:15 is taken and 06:28:16 is not.
TEST(InputBounds, AUserDateIsTheCalendarsBetweenItsEnds) {
    const struct {
        jul_date date;
        bool taken;
    } cases[] = {
        {{1980, 1, 6, 0, 0, 0, 0}, true},      {{1980, 1, 5, 23, 59, 59, 0}, false},
        {{2116, 2, 6, 6, 28, 15, 0}, true},    {{2116, 2, 6, 6, 28, 16, 0}, false},
        {{2030, 12, 31, 23, 59, 59, 0}, true}, {{30827, 12, 31, 23, 59, 59, 0}, false},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(user_date_check(c.date, why), c.taken) << c.date.year << " " << why;
    }
}

TEST(InputBounds, AnOffsetIsWithinTenToTheThirteenMsEitherWay) {
    std::string why;
    EXPECT_TRUE(modem_offset_check(10'000'000'000'000, "x", why));
    EXPECT_TRUE(modem_offset_check(-10'000'000'000'000, "x", why));
    EXPECT_FALSE(modem_offset_check(10'000'000'000'001, "1e13+1", why));
    // The message quotes the caller's text, not the number passed beside it.
    EXPECT_EQ(why, "an offset of 1e13+1 ms is beyond 10^13 ms");
    // INT64_MIN has no positive counterpart, so a check through its absolute value would overflow.
    EXPECT_FALSE(modem_offset_check(INT64_MIN, "min", why));
}

} // namespace
} // namespace zel
