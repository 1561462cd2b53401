// The time zone the kernel keeps: read and written as a 172-byte record,
// the daylight state in the read's result, and both kept in the registry
// hive across a halt and a boot of the same handset directory.
#include "platform/core_clock.h"

#include "attach.h"
#include "registry_process.h"
#include "support/handset_fixture.h"
#include "support/handset_hive.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Writes time zone records, reads them back and compares them byte for byte, while the daylight
// state is switched separately and seen only in the read's return value. The tests differ in what
// stands behind the calls: a handset with a hive, one halted and booted again, one without a hive,
// and none at all.
TIME_ZONE_INFORMATION zone_of(int32_t bias, const char16_t* standard, const char16_t* daylight) {
    // The zeros end and pad the names, which are copied without a terminator, so each name must be
    // shorter than its field.
    TIME_ZONE_INFORMATION z{};
    z.bias = bias;
    std::memcpy(z.standard_name, standard, std::char_traits<char16_t>::length(standard) * 2);
    std::memcpy(z.daylight_name, daylight, std::char_traits<char16_t>::length(daylight) * 2);
    // Year 0 makes this a yearly rule in which day 5 means the last such weekday: the last Sunday
    // of October at 3:00, and below it the last Sunday of March at 2:00.
    z.standard_date = {0, 10, 0, 5, 3, 0, 0, 0};
    z.daylight_date = {0, 3, 0, 5, 2, 0, 0, 0};
    z.standard_bias = 0;
    z.daylight_bias = -60;
    return z;
}

// This also compares the name units after the terminator. The record's 172 bytes are all fields,
// so no padding can differ.
bool same(const TIME_ZONE_INFORMATION& a, const TIME_ZONE_INFORMATION& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class CoreTimeZone : public ::testing::Test {
  protected:
    zel::test::handset board;
    // Declared after the board because it needs its directory; it is therefore destroyed first.
    zel::test::handset_hive registry{board.dir()};
};

TEST_F(CoreTimeZone, AHiveWithoutAZoneIsOnUtc) {
    TIME_ZONE_INFORMATION z;
    // Filled with junk so that any byte the read leaves unwritten fails the comparison.
    std::memset(&z, 0xCC, sizeof z);
    EXPECT_EQ(core_time_zone_get(&z), TIME_ZONE_ID_STANDARD);
    EXPECT_TRUE(same(z, TIME_ZONE_INFORMATION{}));
    EXPECT_EQ(core_time_zone_get(nullptr), TIME_ZONE_ID_UNKNOWN);
}

TEST_F(CoreTimeZone, TheRecordAndTheDaylightStateAreKeptApart) {
    const TIME_ZONE_INFORMATION berlin =
        zone_of(-60, u"W. Europe Standard Time", u"W. Europe Daylight Time");
    ASSERT_NE(core_time_zone_set(&berlin), 0u);
    TIME_ZONE_INFORMATION z{};
    EXPECT_EQ(core_time_zone_get(&z), TIME_ZONE_ID_STANDARD);
    EXPECT_TRUE(same(z, berlin)) << "byte for byte as written";
    core_daylight_set(1);
    EXPECT_EQ(core_time_zone_get(&z), TIME_ZONE_ID_DAYLIGHT);
    EXPECT_TRUE(same(z, berlin)) << "the daylight state does not touch the record";
    const TIME_ZONE_INFORMATION east = zone_of(-120, u"E", u"ED");
    ASSERT_NE(core_time_zone_set(&east), 0u);
    EXPECT_EQ(core_time_zone_get(&z), TIME_ZONE_ID_DAYLIGHT) << "a write keeps the daylight state";
    EXPECT_EQ(z.bias, -120);
    core_daylight_set(0);
    EXPECT_EQ(core_time_zone_get(&z), TIME_ZONE_ID_STANDARD);
    EXPECT_EQ(core_time_zone_set(nullptr), 0u);
}

TEST(CoreTimeZonePersistence, SurvivesAHaltAndABootOfTheSameHandset) {
    const std::string dir = zel::test::temp_dir("zel-tz");
    const auto boot = [&] {
        zel::boot_request r{zel::test::handset::manual(), ZEL_BIN_DIR};
        r.board.dir = dir;
        std::string error;
        ASSERT_TRUE(zel::handset_boot(r, error)) << error;
        ASSERT_TRUE(zel::host_reattach(dir.c_str()));
    };
    // The hive is closed and the process detached before the halt, so nothing held from the first
    // run can answer reads after the second boot.
    const auto halt = [&] {
        zel::attached_hive_close();
        zel::host_reattach("/nonexistent-handset");
        std::string error;
        EXPECT_TRUE(zel::handset_halt(dir, error)) << error;
    };
    // Only this first boot is followed by seeding a hive; after the second, the zone and state can
    // come only from the directory.
    boot();
    { zel::test::handset_hive seeded(dir); }
    const TIME_ZONE_INFORMATION zone =
        zone_of(300, u"Eastern Standard Time", u"Eastern Daylight Time");
    ASSERT_NE(core_time_zone_set(&zone), 0u);
    core_daylight_set(1);
    halt();

    boot();
    TIME_ZONE_INFORMATION z{};
    EXPECT_EQ(core_time_zone_get(&z), TIME_ZONE_ID_DAYLIGHT);
    EXPECT_TRUE(same(z, zone));
    halt();
    zel::test::remove_tree(dir);
}

TEST(CoreTimeZoneNoHive, AWriteFailsWhereNoHiveCanKeepIt) {
    zel::test::handset board; // booted alone: no hive yet
    const TIME_ZONE_INFORMATION zone = zone_of(-60, u"S", u"D");
    EXPECT_EQ(core_time_zone_set(&zone), 0u);
    TIME_ZONE_INFORMATION z{};
    EXPECT_EQ(core_time_zone_get(&z), TIME_ZONE_ID_STANDARD);
    EXPECT_EQ(z.bias, 0) << "the failed write changed nothing";
    // Unlike the record, the daylight state takes effect without a hive to store it.
    core_daylight_set(1);
    EXPECT_EQ(core_time_zone_get(&z), TIME_ZONE_ID_DAYLIGHT) << "the kernel keeps the state";
}

TEST(CoreTimeZoneNoHandset, CannotBeReadOrWrittenWhereNoHandsetRuns) {
    zel::host_reattach("/nonexistent-handset");
    TIME_ZONE_INFORMATION z{};
    // TIME_ZONE_ID_UNKNOWN marks a failed read, as it does for a null record.
    EXPECT_EQ(core_time_zone_get(&z), TIME_ZONE_ID_UNKNOWN);
    EXPECT_EQ(core_time_zone_set(&z), 0u);
}

} // namespace
