// How far a board trusts a clock server that fell behind: each row is one
// fall, after the server served for `served_s`, with what the board does.
#include "emu/clock/server_trust.h"

#include <gtest/gtest.h>

namespace {

// A row's reading is only a label: it goes into the failure trace, so a mismatch tells which fall
// of the sequence went wrong.
struct fall {
    uint64_t served_s;
    int retry_ms;
    bool distrusted, tell;
    const char* reading;
};

// The rows run in order on one trust object, whose state carries from row to row, so a row's
// expected wait depends on the rows before it. After each fall quiet() has to agree with the
// verdict's distrusted.
void expect_falls(zel::server_trust& trust, std::initializer_list<fall> falls) {
    for (const fall& f : falls) {
        SCOPED_TRACE(f.reading);
        const zel::server_verdict v = trust.fell_behind(f.served_s * 1'000'000'000u);
        EXPECT_EQ(v.retry_ms, f.retry_ms);
        EXPECT_EQ(v.distrusted, f.distrusted);
        EXPECT_EQ(v.tell, f.tell);
        EXPECT_EQ(trust.quiet(), f.distrusted);
    }
}

TEST(ServerTrust, TwoFallsDistrustForAWhileThatDoublesAndIsToldOnce) {
    zel::server_trust trust;
    expect_falls(trust, {
                            {0, zel::kServerRetryMs, false, false, "one fall: tried again soon"},
                            {0, 1000, true, true, "the second: distrusted, and told"},
                            {0, 2000, true, false, "the third: twice as long, not told again"},
                            {0, 4000, true, false, "the fourth"},
                        });
}

// The second fall waits 1000 ms and later ones double, so without a limit the twentieth would wait
// 1000 * 2^18 = 262144000 ms. Only the last wait is checked.
TEST(ServerTrust, TheWaitStopsGrowingAtItsLimit) {
    zel::server_trust trust;
    int last = 0;
    for (int i = 0; i < 20; ++i)
        last = trust.fell_behind(0).retry_ms;
    EXPECT_EQ(last, zel::kDistrustMaxMs);
}

TEST(ServerTrust, AServerThatServedWellOrIsGoneStartsAfresh) {
    zel::server_trust trust;
    trust.fell_behind(0);
    trust.fell_behind(0);
    ASSERT_TRUE(trust.quiet());
    // The division drops any part of a second, so kServedWellNs has to be a whole number of
    // seconds for this row to reach the threshold.
    const uint64_t well_s = zel::kServedWellNs / 1'000'000'000u;
    expect_falls(trust, {
                            {well_s, zel::kServerRetryMs, false, false, "forgiven: one fall"},
                            {0, 1000, true, true, "distrusted again, and told again"},
                        });
    // gone() ends the quiet at once and drops the count too: the next fall, after 0 s of service,
    // is a first one again.
    trust.gone();
    EXPECT_FALSE(trust.quiet());
    expect_falls(trust, {{0, zel::kServerRetryMs, false, false, "a new server: one fall"}});
}

} // namespace
