// Counter reads and the handset's millisecond count, on a handset of the
// test's own with a manual clock.
#include "support/handset_fixture.h"
#include "tick/tick.h"
#include "tod/time_shared.h"

#include <gtest/gtest.h>

namespace {

class TickRead : public ::testing::Test {
  protected:
    // Built anew for each test, so no count or stored milliseconds carry over from one to the
    // next.
    zel::test::handset board;
};

// The start is 256 below 2^32, so 512 ticks on the count stands at 256, and the three ways of
// reading must agree on it.
TEST_F(TickRead, EveryReadSeesTheBoardsCount) {
    board.set_count(4294967040u);
    board.advance(512);
    EXPECT_EQ(timetick_get(), 256u) << "advance wraps the count";
    EXPECT_EQ(timetick_get_safe(), 256u);
    EXPECT_EQ(timetick_read_stable(), 256u);
}

TEST_F(TickRead, ElapsedAcrossTheWrap) {
    board.set_count(0xFFFFFF00u);
    const timetick start = timetick_get();
    board.advance(0x200);
    // The count is now 0x100, less than the start; only a difference taken modulo 2^32 gives
    // 0x200.
    EXPECT_EQ(timetick_get_elapsed(start, TICK_UNIT_TICKS), 0x200u);
    EXPECT_EQ(timetick_get_elapsed(start, TICK_UNIT_MSEC), 16u); // 15.625 ms rounds up
}

// The stored pair moves by whole seconds only, so the truncated part is counted again at the next
// call: one more tick makes 999 into 1,000.
TEST_F(TickRead, MillisecondsFollowWholeSecondsAndTruncateTheRest) {
    EXPECT_EQ(timetick_get_ms(), 0u);
    board.advance(32767);
    EXPECT_EQ(timetick_get_ms(), 999u) << "the part of a second is truncated";
    EXPECT_EQ(time_shared->ms_last_tick, 0u) << "and not stored";
    EXPECT_EQ(time_shared->ms_total, 0u);
    board.advance(1);
    EXPECT_EQ(timetick_get_ms(), 1000u);
    EXPECT_EQ(time_shared->ms_last_tick, 32768u);
    EXPECT_EQ(time_shared->ms_total, 1000u);
}

TEST_F(TickRead, MillisecondsRunOnAcrossTheCounterWrap) {
    board.set_count(0xFFFF0000u); // 65,535 periods of 2^16: 131,070 s on the count
    const uint32_t before = timetick_get_ms();
    EXPECT_EQ(before, 131070000u) << "the first call starts from the counter's own value";
    // Leaves the count at 0x10000, so the 4 s show only if the distance from the stored tick is
    // taken modulo 2^32.
    board.advance(0x20000); // 4 s, across the wrap
    EXPECT_EQ(timetick_get_ms(), before + 4000u);
}

TEST_F(TickRead, CallsMoreThanACounterPeriodApartLoseThePeriods) {
    EXPECT_EQ(timetick_get_ms(), 0u);
    board.advance(0xFFFFFFFFu);
    // A second step, as the sum does not fit in 32 bits. The count ends at 32,768, which looks
    // like a single second.
    board.advance(32769); // 2^32 + 32,768 ticks in all
    EXPECT_EQ(timetick_get_ms(), 1000u);
}

TEST_F(TickRead, GetMayBeCalledByAHolderOfTheLock) {
    board.set_count(77);
    // 0 means the lock was free until now, nonzero that it was already held; a nested call that
    // released it would make the later check see 0.
    ASSERT_EQ(vek_int_lock(), 0u);
    EXPECT_EQ(timetick_get(), 77u);
    EXPECT_EQ(timetick_get_ms(), 2u);
    EXPECT_NE(vek_int_lock(), 0u) << "still held after the nested calls";
    vek_int_free();
}

} // namespace
