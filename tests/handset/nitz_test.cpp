// The network time notification against the handset's kernel: the time
// zone, the daylight state, the clock and the user-time event.
#include "handset/nitz.h"
#include "handset/settings.h"
#include "platform/core_clock.h"
#include "platform/core_events.h"
#include "platform/radio_link.h"
#include "support/handset_fixture.h"
#include "support/handset_hive.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

// What a notification can change, read back through the kernel's own calls; zone_id is the return
// value of core_time_zone_get, which the rows below expect to be 1 when daylight saving is off.
struct state {
    int32_t bias;
    uint32_t zone_id; // 2 while daylight saving is in effect
    SYSTEMTIME clock;
};

state read_state() {
    state s{};
    TIME_ZONE_INFORMATION tz{};
    s.zone_id = core_time_zone_get(&tz);
    s.bias = tz.bias;
    core_clock_get(&s.clock);
    return s;
}

// Only the bits in `valid` should decide what is used, so the offsets and the time are filled in
// even when their bit is missing. The default time is a valid date, and its third field, the day
// of the week, stays 0.
ril_nitz_record record(uint32_t valid, int32_t tz = 0, int32_t dst = 0,
                       SYSTEMTIME time = {2030, 1, 0, 1, 0, 0, 0, 0}) {
    ril_nitz_record r{};
    r.size = sizeof r;
    r.valid = valid;
    r.time_zone_offset = tz;
    r.daylight_offset = dst;
    std::memcpy(r.time, &time, sizeof time);
    return r;
}

class NetworkTime : public ::testing::Test {
  protected:
    void SetUp() override {
        // The flag is a global that one test clears, so each test sets it again before it
        // notifies.
        nitz_update_time = 1;
        // The test holds its own handle before the notification, so a signal has an object to stay
        // on until the test looks for it.
        user_time = core_event_create(nullptr, 0, 0, u"TimeAtomSetUserTimeEvent");
        ASSERT_NE(user_time, nullptr);
    }
    void TearDown() override { core_close_handle(user_time); }
    // A time-out of 0 makes this a poll; the result 0 is the index of the one handle waited for.
    bool user_time_signalled() { return core_wait_for_multiple(1, &user_time, 0, 0) == 0; }
    void notify(const ril_nitz_record& r) { nitz_notify(NITZ_NOTIFY_CODE, &r, sizeof r, 0); }

    zel::test::handset board;
    // Declared after `board` because it is built in the board's directory, and so destroyed before
    // it.
    zel::test::handset_hive registry{board.dir()};
    core_handle user_time = nullptr;
};

// The zone bit replaces the bias with the negated offset, then the daylight bit adds its offset to
// whatever bias is there. Without the zone bit that is the stored one: 30 + 60 = 90. In the last
// row, negating INT32_MIN wraps to itself, and adding INT32_MIN again wraps to 0.
TEST_F(NetworkTime, TheBiasRules) {
    struct row {
        uint32_t valid;
        int32_t tz, dst, bias_before, bias_after;
        uint32_t zone_id_after;
        const char* reading;
    };
    const row rows[] = {
        {RIL_NITZ_TIME_ZONE | RIL_NITZ_DAYLIGHT, 120, 60, 0, -60, 2, "both: -120 + 60, in effect"},
        {RIL_NITZ_TIME_ZONE, 120, 60, 30, -120, 1, "zone alone: the daylight state untouched"},
        {RIL_NITZ_DAYLIGHT, 120, 60, 30, 90, 2, "daylight alone: added to the bias as read"},
        {RIL_NITZ_DAYLIGHT, 120, 0, 30, 30, 1, "a daylight offset of 0: not in effect"},
        {RIL_NITZ_TIME_ZONE | RIL_NITZ_DAYLIGHT, INT32_MIN, INT32_MIN, 0, 0, 2,
         "offsets from outside wrap, never overflow"},
    };
    for (const row& r : rows) {
        TIME_ZONE_INFORMATION tz{};
        tz.bias = r.bias_before;
        ASSERT_NE(core_time_zone_set(&tz), 0u);
        // Daylight saving starts off in each row, so a zone_id of 2 can only come from this row's
        // notification.
        core_daylight_set(0);
        notify(record(r.valid, r.tz, r.dst));
        const state s = read_state();
        EXPECT_EQ(s.bias, r.bias_after) << r.reading;
        EXPECT_EQ(s.zone_id, r.zone_id_after) << r.reading;
        EXPECT_FALSE(user_time_signalled()) << r.reading;
    }
}

TEST_F(NetworkTime, NoBitWritesTheZoneBackAndLeavesTheClock) {
    TIME_ZONE_INFORMATION tz{};
    // A bias other than 0 shows that the zone read is the one written back; a zeroed structure
    // would leave 0.
    tz.bias = -330;
    ASSERT_NE(core_time_zone_set(&tz), 0u);
    const state before = read_state();
    notify(record(0));
    const state after = read_state();
    EXPECT_EQ(after.bias, -330);
    // The comparison covers the milliseconds too, so it relies on the board's clock standing still
    // between the two reads.
    EXPECT_EQ(std::memcmp(&before.clock, &after.clock, sizeof before.clock), 0);
    EXPECT_FALSE(user_time_signalled());
}

TEST_F(NetworkTime, TheTimeSetsTheClockAndSignalsTheUserTimeEvent) {
    notify(record(RIL_NITZ_TIME, 0, 0, {2031, 6, 0, 1, 12, 0, 0, 0}));
    const state s = read_state();
    EXPECT_EQ(s.clock.year, 2031);
    EXPECT_EQ(s.clock.month, 6);
    EXPECT_EQ(s.clock.hour, 12);
    EXPECT_TRUE(user_time_signalled());
}

TEST_F(NetworkTime, AnInvalidTimeLeavesTheClockButStillSignals) {
    const state before = read_state();
    // Month 13 makes the clock refuse the time.
    notify(record(RIL_NITZ_TIME, 0, 0, {2031, 13, 0, 1, 12, 0, 0, 0}));
    EXPECT_EQ(read_state().clock.year, before.clock.year);
    EXPECT_TRUE(user_time_signalled()) << "a failed clock set is signalled all the same";
}

TEST_F(NetworkTime, NothingChangesWhileNitzUpdateTimeIsZero) {
    nitz_update_time = 0;
    // Both bits are set, so the one flag is seen to hold back the zone as well as the clock and
    // the event.
    notify(record(RIL_NITZ_TIME | RIL_NITZ_TIME_ZONE, 120, 0, {2031, 6, 0, 1, 12, 0, 0, 0}));
    const state s = read_state();
    EXPECT_EQ(s.bias, 0);
    EXPECT_NE(s.clock.year, 2031);
    EXPECT_FALSE(user_time_signalled());
}

TEST_F(NetworkTime, OtherCodesAndNoDataAreIgnored) {
    const ril_nitz_record r = record(RIL_NITZ_TIME_ZONE, 120);
    // The record is a good one that would make the bias -120, so only the code can be the reason
    // it is ignored.
    nitz_notify(NITZ_NOTIFY_CODE + 1, &r, sizeof r, 0);
    nitz_notify(NITZ_NOTIFY_CODE, nullptr, 0, 0);
    EXPECT_EQ(read_state().bias, 0);
}

TEST(NetworkTimeWithoutAHive, AFailedZoneWriteStillSetsTheClock) {
    zel::test::handset board; // no hive: the zone cannot be written
    nitz_update_time = 1;
    core_handle event = core_event_create(nullptr, 0, 0, u"TimeAtomSetUserTimeEvent");
    const ril_nitz_record r =
        record(RIL_NITZ_TIME | RIL_NITZ_TIME_ZONE, 60, 0, {2032, 2, 0, 29, 1, 2, 3, 0});
    nitz_notify(NITZ_NOTIFY_CODE, &r, sizeof r, 0);
    SYSTEMTIME now;
    core_clock_get(&now);
    EXPECT_EQ(now.year, 2032);
    EXPECT_EQ(core_wait_for_multiple(1, &event, 0, 0), 0u);
    core_close_handle(event);
}

TEST(NitzRegistration, ReleaseEndsTheRegistrationOnce) {
    zel::test::handset board;
    ASSERT_EQ(nitz_register(), 1) << "ril.dll is in the library directory";
    EXPECT_NE(nitz_handle, 0u);
    nitz_release();
    EXPECT_EQ(nitz_handle, 0u);
    // A handle of 0 means not registered, and a second release must accept that state.
    nitz_release(); // nothing more to release
    EXPECT_EQ(nitz_handle, 0u);
}

} // namespace
