// Stamp conversions at the rounding edges of the 1.25 ms period, the 1,200
// fine units of a tick and the 2^32 wraps.
#include "tick/tick.h"
#include "timeval/timeval.h"

#include <gtest/gtest.h>

namespace {

// Splits a 64-bit value into its low and high words, low word first. value() below joins them
// again, so make followed by value gives back the same number.
u64 make(uint64_t v) {
    return u64{static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)};
}
// The high word is widened before the shift, because shifting a 32-bit value by 32 is undefined.
uint64_t value(const u64& v) {
    return (uint64_t{v.high} << 32) | v.low;
}
// fine must not exceed 0xFFFF, or its upper bits are ORed into the period count. A period holds
// 49,152 fine units, so 49,152 to 65,535 fit the field but leave the stamp unnormalised.
uint64_t stamp(uint64_t periods, uint32_t fine) {
    return (periods << 16) | fine;
}

struct stamp_case {
    uint64_t stamp;
    uint64_t want;
    const char* reading;
};

TEST(TimeStampToMs, RoundsToNearestMillisecond) {
    // The sub-period count takes part in the rounding: a period and 49,151 units are just under
    // 2.5 ms and give 2, while 65,535 units alone are about 1.67 ms and also give 2.
    const stamp_case cases[] = {
        {0, 0, "the epoch"},
        {stamp(1, 0), 1, "1.25 ms rounds down"},
        {stamp(2, 0), 3, "2.5 ms rounds up"},
        {stamp(1, 49151), 2, "a period and its last fine unit"},
        {stamp(0, 0xFFFF), 2, "unnormalised sub-period count alone"},
        {stamp(800, 0), 1000, "one second"},
        {stamp(0xFFFFFFFFFFFF, 0), 351843720888319, "largest period count"},
        {0x31FFFFFFCE00000, 4294967295000, "the last second of the seconds count"},
    };
    for (const auto& c : cases) {
        time_stamp s = make(c.stamp);
        // The conversion is in place: the same variable holds the stamp before the call and the
        // milliseconds after it.
        time_stamp_to_ms(&s);
        EXPECT_EQ(value(s), c.want) << c.reading;
    }
}

TEST(TimeStampToSecs, RoundsDownAndKeepsLow32Bits) {
    // 799 periods with 0xFFFF fine units amount to 800 periods and 16,383 units, yet the expected
    // result is 0: the low 16 bits are ignored, not carried.
    const stamp_case cases[] = {
        {stamp(799, 0), 0, "799 periods"},
        {stamp(799, 0xFFFF), 0, "799 periods and a full sub-period field"},
        {stamp(800, 0), 1, "800 periods"},
        {0x31FFFFFFCE0FFFF, 0xFFFFFFFF, "the last second and any fine units"},
        {0x0320000000000000, 0, "2^32 seconds wraps to 0"},
        {0x0320000015E00000, 7, "2^32 + 7 seconds"},
    };
    for (const auto& c : cases) {
        time_stamp s = make(c.stamp);
        EXPECT_EQ(time_stamp_to_secs(&s), c.want) << c.reading;
    }
}

TEST(TimeStampFromSecs, WholeSecondsWithNoFineUnits) {
    const stamp_case cases[] = {
        {0, 0, "the epoch"},
        {1, 0x3200000, "one second is 800 periods"},
        {4294967295, 0x31FFFFFFCE00000, "the largest count reaches the high word"},
    };
    for (const auto& c : cases) {
        time_stamp s = time_stamp_from_secs(static_cast<uint32_t>(c.stamp));
        EXPECT_EQ(value(s), c.want) << c.reading;
        // Going back to seconds must lose nothing, even for the largest 32-bit count.
        EXPECT_EQ(time_stamp_to_secs(&s), c.stamp) << c.reading;
    }
}

TEST(TimeStampAddTicks, AddsTwelveHundredFineUnitsATickAndNormalises) {
    // An assertion, not an expectation: with any other value the test ends here and none of the
    // cases run.
    ASSERT_EQ(chip_factor, 78643200u) << "the tick constants are set at process attach";
    // 41 ticks are 49,200 fine units, one period and 48. The largest tick count times 1,200 needs
    // more than 32 bits, so a truncated product fails that case.
    struct {
        uint64_t stamp;
        uint32_t ticks;
        uint64_t want;
        const char* reading;
    } const cases[] = {
        {0, 1, stamp(0, 1200), "one tick"},
        {0, 41, stamp(1, 48), "41 ticks pass one period"},
        {0, 32768, 0x3200000, "one second of ticks"},
        {0, 4294967295, stamp(104857599, 47952), "the largest tick difference, exactly"},
        {stamp(0, 49151), 1, stamp(1, 1199), "the sub-period count carries"},
        {stamp(0, 0xFFFF), 0, stamp(1, 16383), "an unnormalised stamp comes back normalised"},
        {stamp(0xFFFF, 0), 41, stamp(0x10000, 48), "the period count crosses into the high word"},
        {stamp(5, 100), 0, stamp(5, 100), "no ticks leave a normalised stamp"},
    };
    for (const auto& c : cases) {
        time_stamp s = make(c.stamp);
        time_stamp_add_ticks(&s, c.ticks);
        EXPECT_EQ(value(s), c.want) << c.reading;
    }
}

} // namespace
