// The modem's time arithmetic: host UTC to fine units on the stamp's epoch,
// and fine units to stamps and milliseconds.
#include "emu/plumbing/modem_clock.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kSecNs = 1'000'000'000;
constexpr int64_t kEpochNs = zel::kEpochUnixSecs * kSecNs;

// A period of 1.25 ms is 49,152 fine units. A stamp holds the period count above its low 16 bits,
// and the units within the period in them. So one second is 800 << 16 = 0x3200000, and 30,517 ns
// is 1,199.98 units, cut to 1,199.
TEST(ModemClock, HostUtcOnTheStampsEpoch) {
    struct row {
        int64_t unix_ns;
        uint64_t stamp;
        const char* reading;
    };
    const row table[] = {
        {kEpochNs, 0, "1980-01-06 00:00:00 is the epoch"},
        {kEpochNs + kSecNs, 0x3200000, "one second: 800 periods"},
        {kEpochNs + 1'250'000, 1ull << 16, "one period of 1.25 ms"},
        {kEpochNs + 30517, 1199, "just short of a tick (30,517.578 ns) rounds down"},
        {kEpochNs - kSecNs, 0, "before the epoch holds at the epoch"},
        // 2026-12-22 14:09:33 UTC: 1,481,983,773 s after the epoch.
        {(1481983773 + zel::kEpochUnixSecs) * kSecNs, uint64_t{1481983773} * 800 << 16, "today"},
    };
    for (const row& r : table)
        EXPECT_EQ(zel::stamp_from_fine(zel::fine_from_unix_ns(r.unix_ns)), r.stamp) << r.reading;
}

TEST(ModemClock, MillisecondsAndStamps) {
    EXPECT_EQ(zel::fine_from_ms(5), 196608) << "5 ms are 4 periods";
    EXPECT_EQ(zel::fine_from_ms(5000), 196608000);
    // Cutting towards zero both ways would lose the millisecond: -39,321 units are just short of
    // -1 ms and would come back as 0.
    EXPECT_EQ(zel::fine_from_ms(-1), -39322) << "39,321.6 rounds away from zero";
    for (int64_t ms : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{5000}, int64_t{-250},
                       zel::kModemOffsetLimitMs, -zel::kModemOffsetLimitMs})
        EXPECT_EQ(zel::ms_from_fine(zel::fine_from_ms(ms)), ms) << ms;
    // 49151 is the last unit of period 0 and 49152 the first of period 1, where the stamp jumps to
    // 1 << 16.
    for (int64_t fine : {int64_t{0}, int64_t{49151}, int64_t{49152}, int64_t{123456789012345}})
        EXPECT_EQ(zel::fine_from_stamp(zel::stamp_from_fine(fine)), fine) << fine;
    // Unheld, nearly 2^48 periods of 49,152 units would be about 1.38e19, past the int64_t limit
    // of about 9.22e18.
    EXPECT_EQ(zel::fine_from_stamp(0xFFFFFFFFFFFFFFFFull), (int64_t{1} << 44) * 49152 + 0xFFFF)
        << "an absurd stamp is held at 2^44 periods";
    EXPECT_EQ(zel::stamp_utc_text(uint64_t{1481983773} * 800 << 16 | (4ull << 16)),
              "2026-12-22T14:09:33.005Z");
    EXPECT_EQ(zel::stamp_utc_text(0), "1980-01-06T00:00:00.000Z") << "the epoch";
    EXPECT_EQ(zel::stamp_utc_text(49151), "1980-01-06T00:00:00.001Z")
        << "a period less one unit: 1.2499 ms, rounded down";
}

} // namespace
