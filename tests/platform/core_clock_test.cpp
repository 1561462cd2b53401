// The platform clock: universal time on the sleep clock's time line, set by
// an offset, refusing a time that does not exist.
#include "platform/core_clock.h"

#include "attach.h"
#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/handset_segment.h"
#include "registry_test_support.h"
#include "support/handset_fixture.h"

#include <ctime>
#include <gtest/gtest.h>
#include <string>

namespace {

// Sets the platform clock with core_clock_set and checks what core_clock_get gives back. Each
// CoreClock test boots its own handset, whose count moves only when the test moves it, so expected
// times are exact to the millisecond and two reads in a row are equal. Most checks compare the
// text form, which shows both times when they differ, while the refusal tests compare field by
// field. The last test runs with no handset attached.
bool same(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.year == b.year && a.month == b.month && a.day_of_week == b.day_of_week &&
           a.day == b.day && a.hour == b.hour && a.minute == b.minute && a.second == b.second &&
           a.milliseconds == b.milliseconds;
}

// The buffer fits any input: eight fields of 65535 and nine separators make 49 characters.
std::string text(const SYSTEMTIME& t) {
    char s[64];
    std::snprintf(s, sizeof s, "%u-%02u-%02u (%u) %02u:%02u:%02u.%03u", t.year, t.month, t.day,
                  t.day_of_week, t.hour, t.minute, t.second, t.milliseconds);
    return s;
}

// Zeroed first, so a get that writes nothing would show up as year 0 and not as leftover stack
// bytes.
SYSTEMTIME now() {
    SYSTEMTIME t{};
    core_clock_get(&t);
    return t;
}

class CoreClock : public ::testing::Test {
  protected:
    zel::test::handset board;
};

TEST_F(CoreClock, ABootedClockReadsHostUtcAtBoot) {
    const int64_t boot_ns = zel::segment()->header.boot_utc_ns;
    // Division splits the nanoseconds: 1,700,000,000,123,456,789 gives 1,700,000,000 whole seconds
    // here and 123 milliseconds below, the rest being dropped. The tm fields need shifting because
    // years count from 1900 and months from 0; weekdays already count from Sunday as 0.
    const time_t secs = boot_ns / 1'000'000'000;
    tm utc{};
    gmtime_r(&secs, &utc);
    const SYSTEMTIME expected{static_cast<uint16_t>(utc.tm_year + 1900),
                              static_cast<uint16_t>(utc.tm_mon + 1),
                              static_cast<uint16_t>(utc.tm_wday),
                              static_cast<uint16_t>(utc.tm_mday),
                              static_cast<uint16_t>(utc.tm_hour),
                              static_cast<uint16_t>(utc.tm_min),
                              static_cast<uint16_t>(utc.tm_sec),
                              static_cast<uint16_t>(boot_ns / 1'000'000 % 1000)};
    EXPECT_EQ(text(now()), text(expected)) << "a manual clock has not run since boot";
}

TEST_F(CoreClock, ReadsWhatWasSetAndRunsWithTheCount) {
    const SYSTEMTIME leap_evening{2024, 2, 6, 29, 23, 59, 59, 999}; // day_of_week is not read
    ASSERT_EQ(core_clock_set(&leap_evening), 1u);
    EXPECT_EQ(text(now()), text({2024, 2, 4, 29, 23, 59, 59, 999})) << "a Thursday";
    board.advance(32768);
    EXPECT_EQ(text(now()), text({2024, 3, 5, 1, 0, 0, 0, 999})) << "one second later";
    board.set_count(7); // a jump of the count is not time passing
    EXPECT_EQ(text(now()), text({2024, 3, 5, 1, 0, 0, 0, 999}));
    board.advance(16); // 0.488 ms: whole milliseconds of the time line only
    EXPECT_EQ(now().milliseconds, 999u);
    const std::string log = zel::test::read_file(zel::handset_path(board.dir(), zel::kLogFile));
    EXPECT_NE(log.find("platform clock set to 2024-02-29T23:59:59.999Z"), std::string::npos) << log;
}

TEST_F(CoreClock, TheEdgesOfTheRangeAreTimes) {
    // The weekdays must be the true ones, because the clock works them out from the date and the
    // whole text is compared.
    const SYSTEMTIME cases[] = {
        {1601, 1, 1, 1, 0, 0, 0, 0},         // the first: a Monday
        {30827, 12, 5, 31, 23, 59, 59, 999}, // the last: a Friday
        {2000, 2, 2, 29, 12, 0, 0, 0},       // a century divisible by 400 is a leap year
        {1980, 1, 0, 6, 0, 0, 0, 0},         // the time stamp's epoch, a Sunday
    };
    for (const SYSTEMTIME& t : cases) {
        ASSERT_EQ(core_clock_set(&t), 1u) << text(t);
        EXPECT_EQ(text(now()), text(t));
    }
}

TEST_F(CoreClock, ATimeThatDoesNotExistIsRefusedAndChangesNothing) {
    // A time far from boot, so a refusal that reset the clock or stored some of the fields would
    // be noticed.
    const SYSTEMTIME good{2030, 6, 6, 15, 12, 30, 30, 500};
    ASSERT_EQ(core_clock_set(&good), 1u);
    const SYSTEMTIME before = now();
    // The weekday is 0 throughout since it is not read. The year 1600 row lies one millisecond
    // before the first valid time, and the 30828 row one millisecond after the last.
    const struct {
        const char* reading;
        SYSTEMTIME t;
    } cases[] = {
        {"month 13", {2030, 13, 0, 1, 0, 0, 0, 0}},
        {"month 0", {2030, 0, 0, 1, 0, 0, 0, 0}},
        {"day 0", {2030, 1, 0, 0, 0, 0, 0, 0}},
        {"31 April", {2030, 4, 0, 31, 0, 0, 0, 0}},
        {"32 January", {2030, 1, 0, 32, 0, 0, 0, 0}},
        {"29 February of a common year", {2023, 2, 0, 29, 0, 0, 0, 0}},
        {"29 February 1900: centuries are common", {1900, 2, 0, 29, 0, 0, 0, 0}},
        {"29 February 2100", {2100, 2, 0, 29, 0, 0, 0, 0}},
        {"30 February of a leap year", {2024, 2, 0, 30, 0, 0, 0, 0}},
        {"hour 24", {2030, 1, 0, 1, 24, 0, 0, 0}},
        {"minute 60", {2030, 1, 0, 1, 0, 60, 0, 0}},
        {"second 60", {2030, 1, 0, 1, 0, 0, 60, 0}},
        {"1000 milliseconds", {2030, 1, 0, 1, 0, 0, 0, 1000}},
        {"year 1600", {1600, 12, 0, 31, 23, 59, 59, 999}},
        {"year 30828", {30828, 1, 0, 1, 0, 0, 0, 0}},
        {"all ones", {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core_clock_set(&c.t), 0u) << c.reading;
        EXPECT_TRUE(same(now(), before)) << c.reading << ": " << text(now());
    }
    EXPECT_EQ(core_clock_set(nullptr), 0u);
    EXPECT_TRUE(same(now(), before));
}

TEST(CoreClockNoHandset, CannotBeSetWhereNoHandsetRuns) {
    zel::host_reattach("/nonexistent-handset");
    const SYSTEMTIME t{2030, 1, 2, 1, 0, 0, 0, 0};
    EXPECT_EQ(core_clock_set(&t), 0u);
    // Reading still works with no handset: it gives the Unix epoch, a Thursday, and not the zeros
    // that now() starts from.
    EXPECT_EQ(text(now()), text({1970, 1, 4, 1, 0, 0, 0, 0}));
}

} // namespace
