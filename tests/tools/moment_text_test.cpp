// Moments past 2038 read as themselves: a 32-bit time_t would wrap them
// into 1901-1970, and `log --since 2040-...` would then match every line.
#include "tools/drive/moment_text.h"

#include <gtest/gtest.h>

namespace {

TEST(MomentText, ReadsMomentsOnBothSidesOf2038) {
    const struct {
        const char* text;
        int64_t unix_ms;
    } cases[] = {
        {"2038-01-19T03:14:07Z", 2147483647000},
        {"2038-01-19T03:14:08Z", 2147483648000},
        {"2040-02-29 12:00:00", 2214129600000},
        {"2100-03-01T01:00:00.250+01:00", 4107542400250},
        {"1999-12-31T23:59:59.999Z", 946684799999},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zel::drive::parse_moment(c.text), c.unix_ms) << c.text;
}

} // namespace
