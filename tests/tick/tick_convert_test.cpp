// The tick conversions and the scaled division, on this process's record
// (32,768 ticks a second once the library has attached).
#include "tick/tick.h"

#include <gtest/gtest.h>

namespace {

struct to_ms_case {
    uint32_t ticks, ms;
    const char* reading;
};

// At 32,768 ticks a second, 2,048 ticks are 62.5 ms and must give 63. The largest count is 131,071
// s and 32,767 ticks: 131,071,000 ms plus a remainder that rounds to 1,000 gives 131,072,000.
// Multiplying the whole count by 1,000 in 32 bits would already overflow after about 131 s, hence
// the separate seconds.
TEST(TickToMs, RoundsHalfUpWithoutA64BitProduct) {
    const to_ms_case cases[] = {
        {0, 0, "nothing"},
        {16, 0, "0.488 ms rounds down"},
        {17, 1, "0.519 ms rounds up"},
        {2048, 63, "exactly 62.5 ms rounds up"},
        {32767, 1000, "the rest of a second may round to a whole 1,000"},
        {32768, 1000, "one second"},
        {0xFFFFFFFFu, 131072000u, "the largest count: no overflow in the whole seconds"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timetick_to_ms(c.ticks), c.ms) << c.reading;
}

struct to_unit_case {
    uint32_t ticks;
    tick_unit unit;
    uint32_t result;
    const char* reading;
};

// Microseconds are rounded to steps of 100, while seconds, minutes and hours truncate. The wrap
// rows differ by one tick: 140,737,486 ticks are about 4,294,967,224 us and round down to
// 4,294,967,200; the next tick gives about 4,294,967,255, which rounds up to 4,294,967,300 and
// leaves 4 modulo 2^32.
TEST(TickToUnit, EveryUnitAndTheUnlistedCodes) {
    const to_unit_case cases[] = {
        {1, TICK_UNIT_USEC, 0, "30.5 us is below a step of 100"},
        {2, TICK_UNIT_USEC, 100, "61 us rounds to one step"},
        {140737486u, TICK_UNIT_USEC, 4294967200u, "the last count below the wrap"},
        {140737487u, TICK_UNIT_USEC, 4, "about 71.6 minutes: the result wraps modulo 2^32"},
        {32768, TICK_UNIT_MSEC, 1000, "one second"},
        {32767, TICK_UNIT_SECS, 0, "just short of a second truncates"},
        {32768, TICK_UNIT_SECS, 1, "one second"},
        {1966079, TICK_UNIT_MINS, 0, "just short of a minute"},
        {1966080, TICK_UNIT_MINS, 1, "one minute"},
        {117964799, TICK_UNIT_HOURS, 0, "just short of an hour"},
        {117964800, TICK_UNIT_HOURS, 1, "one hour"},
        {12345, TICK_UNIT_TICKS, 12345, "ticks unchanged"},
        {12345, 6, 12345, "an unlisted code means ticks"},
        {12345, 0xFFFFFFFFu, 12345, "so does the largest code"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timetick_to_unit(c.ticks, c.unit), c.result) << c.reading;
}

// q is the low 32 bits of a * 2^e / b rounded down, and rem what the division leaves; both are 0
// for a divisor of 0 or from 2^31 up.
struct scaled_case {
    uint32_t a, b;
    uint16_t e;
    uint32_t q, rem;
    const char* reading;
};

TEST(ScaledDiv, QuotientAndExactRemainder) {
    const scaled_case cases[] = {
        {9830400, 32768, 18, 78643200, 0, "the chip factor"},
        {1, 3, 2, 1, 1, "4 / 3"},
        {1, 1, 32, 0, 0, "2^32 keeps its low 32 bits"},
        {7, 0, 5, 0, 0, "a divisor of 0 gives 0"},
        {7, 0x80000000u, 5, 0, 0, "a divisor of 2^31 gives 0"},
        {7, 0xFFFFFFFFu, 5, 0, 0, "and so does any larger one"},
        {0xFFFFFFFFu, 0x7FFFFFFFu, 0, 2, 1, "e = 0 is a plain division"},
        {1000, 7, 20, 149796571, 3, "steps of 29 bits at most"},
    };
    for (const auto& c : cases) {
        // Starts as a value no row expects, so a remainder of 0 shows that scaled_div wrote it,
        // for the refused divisors too.
        uint32_t rem = 0xDEADBEEF;
        EXPECT_EQ(scaled_div(c.a, c.b, c.e, &rem), c.q) << c.reading;
        EXPECT_EQ(rem, c.rem) << c.reading;
    }
}

TEST(ScaledDivRound, HalvesRoundUp) {
    EXPECT_EQ(scaled_div_round(1, 2, 0), 1u);            // a half
    EXPECT_EQ(scaled_div_round(2, 3, 1), 1u);            // 4/3 = 1.33
    EXPECT_EQ(scaled_div_round(5, 3, 0), 2u);            // 1.67
    EXPECT_EQ(scaled_div_round(1, 3, 0), 0u);            // 0.33
    // 3 * 2^30 = 3,221,225,472 holds the divisor once and leaves 1,073,741,825; twice that is
    // 2,147,483,650, just above the divisor 2,147,483,647, so the quotient goes up to 2.
    EXPECT_EQ(scaled_div_round(3, 0x7FFFFFFFu, 30), 2u); // remainder near 2^31: no overflow in 2m
}

// The pair stands for 9,830,400 / 32,768 = 300 scaled by 2^18: 300 * 262,144 = 78,643,200, the
// first row of ScaledDiv.
TEST(TickClockInit, SetsTheRateAndTheChipFactor) {
    tick_clock_init();
    EXPECT_EQ(chip_factor, 78643200u);
    EXPECT_EQ(chip_factor_shift, 18u);
}

} // namespace
