// The one form of a machine time stamp: RFC 3339, UTC, milliseconds.
#include "emu/plumbing/utc_text.h"

#include <gtest/gtest.h>

namespace {

TEST(UtcText, WritesRfc3339InUtcWithMilliseconds) {
    const struct {
        int64_t unix_ms;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},                // the host clock's epoch
        {1, "1970-01-01T00:00:00.001Z"},                // one millisecond on
        {-1, "1969-12-31T23:59:59.999Z"},               // one before: the second before it
        {-1000, "1969-12-31T23:59:59.000Z"},            // a whole second before
        {315964800000, "1980-01-06T00:00:00.000Z"},     // the time stamp's epoch
        {1798026577734, "2026-12-23T11:49:37.734Z"},    // an afternoon's moment
        {951782400000, "2000-02-29T00:00:00.000Z"},     // a century divisible by 400 leaps
        {4107542400000, "2100-03-01T00:00:00.000Z"},    // 2100 does not: no 2100-02-29
        {-11644473600000, "1601-01-01T00:00:00.000Z"},  // the platform clock's first day
        {910670515199999, "30827-12-31T23:59:59.999Z"}, // its last moment: five digits
    };
    for (const auto& c : cases)
        EXPECT_EQ(zel::utc_text(c.unix_ms), c.text) << c.unix_ms;
}

} // namespace
