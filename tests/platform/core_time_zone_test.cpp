// The time zone the kernel keeps: read and written as a 172-byte record,
// the daylight state in the read's result, and both kept in the registry
// hive across a halt and a boot of the same handset directory.
#include "platform/core_clock.h"

#include "attach.h"
#include "emu/kernel/time_zone.h"
#include "registry_process.h"
#include "support/handset_fixture.h"
#include "support/handset_hive.h"
#include "support/small_disk.h"

#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Lengths count UTF-16 units without the terminator, and each unit is 2 bytes: "W. Europe Standard
// Time" is 23 units, so 46 bytes are copied. The terminator and the rest of the field come from
// the zeroed record. Nothing checks the length, so a name must be shorter than its field.
TIME_ZONE_INFORMATION zone_of(int32_t bias, const char16_t* standard, const char16_t* daylight) {
    TIME_ZONE_INFORMATION z{};
    z.bias = bias;
    std::memcpy(z.standard_name, standard, std::char_traits<char16_t>::length(standard) * 2);
    std::memcpy(z.daylight_name, daylight, std::char_traits<char16_t>::length(daylight) * 2);
    // Year 0 makes this a yearly rule rather than a date: month 10, day of week 0, fifth (that is,
    // last) occurrence, at 03:00.
    z.standard_date = {0, 10, 0, 5, 3, 0, 0, 0};
    z.daylight_date = {0, 3, 0, 5, 2, 0, 0, 0};
    z.standard_bias = 0;
    // Added to the bias while daylight time applies: for a bias of -60 that gives -120, two hours
    // ahead of UTC.
    z.daylight_bias = -60;
    return z;
}

// Compares whole records, the name bytes behind the terminators included, so both sides must be
// fully initialised. The fields leave no padding to differ: 4 + 64 + 16 + 4 + 64 + 16 + 4 = 172
// bytes.
bool same(const TIME_ZONE_INFORMATION& a, const TIME_ZONE_INFORMATION& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class CoreTimeZone : public ::testing::Test {
  protected:
    zel::test::handset board;
    // Must stay below `board`: its initialiser takes the directory from there, and it is destroyed
    // first.
    zel::test::handset_hive registry{board.dir()};
};

TEST_F(CoreTimeZone, AHiveWithoutAZoneIsOnUtc) {
    TIME_ZONE_INFORMATION z;
    // Junk in each byte, so that the comparison with a zeroed record proves the read wrote all of
    // it.
    std::memset(&z, 0xCC, sizeof z);
    EXPECT_EQ(core_time_zone_get(&z), TIME_ZONE_ID_STANDARD);
    EXPECT_TRUE(same(z, TIME_ZONE_INFORMATION{}));
    EXPECT_EQ(core_time_zone_get(nullptr), TIME_ZONE_ID_UNKNOWN);
}

TEST_F(CoreTimeZone, TheRecordAndTheDaylightStateAreKeptApart) {
    const TIME_ZONE_INFORMATION berlin =
        zone_of(-60, u"W. Europe Standard Time", u"W. Europe Daylight Time");
    // A write reports success as nonzero and failure as 0.
    ASSERT_NE(core_time_zone_set(&berlin), 0u);
    TIME_ZONE_INFORMATION z{};
    EXPECT_EQ(core_time_zone_get(&z), TIME_ZONE_ID_STANDARD);
    EXPECT_TRUE(same(z, berlin)) << "byte for byte as written";
    core_daylight_set(1);
    EXPECT_EQ(core_time_zone_get(&z), TIME_ZONE_ID_DAYLIGHT);
    EXPECT_TRUE(same(z, berlin)) << "the daylight state does not touch the record";
    // Differs from the first zone in bias and names, while the daylight state is still 1 from the
    // call above.
    const TIME_ZONE_INFORMATION east = zone_of(-120, u"E", u"ED");
    ASSERT_NE(core_time_zone_set(&east), 0u);
    EXPECT_EQ(core_time_zone_get(&z), TIME_ZONE_ID_DAYLIGHT) << "a write keeps the daylight state";
    EXPECT_EQ(z.bias, -120);
    core_daylight_set(0);
    EXPECT_EQ(core_time_zone_get(&z), TIME_ZONE_ID_STANDARD);
    EXPECT_EQ(core_time_zone_set(nullptr), 0u);
}

// Takes a directory of its own instead of the fixture, because the test needs two boots of the
// same one and has to remove it itself.
TEST(CoreTimeZonePersistence, SurvivesAHaltAndABootOfTheSameHandset) {
    const std::string dir = zel::test::temp_dir("zel-tz");
    const auto boot = [&] {
        zel::boot_request r{zel::test::handset::manual(), ZEL_BIN_DIR};
        r.board.dir = dir;
        std::string error;
        ASSERT_TRUE(zel::handset_boot(r, error)) << error;
        ASSERT_TRUE(zel::host_reattach(dir.c_str()));
    };
    // Undoes `boot` from the inside out: this process closes its hive connection, then leaves the
    // handset by attaching to a directory that does not exist, and only then is the handset
    // halted.
    const auto halt = [&] {
        zel::attached_hive_close();
        zel::host_reattach("/nonexistent-handset");
        std::string error;
        EXPECT_TRUE(zel::handset_halt(dir, error)) << error;
    };
    boot();
    { zel::test::handset_hive seeded(dir); }
    const TIME_ZONE_INFORMATION zone =
        zone_of(300, u"Eastern Standard Time", u"Eastern Daylight Time");
    ASSERT_NE(core_time_zone_set(&zone), 0u);
    // Set to 1 because 0 is also what a hive without a zone yields; only a kept state can read as
    // daylight after the second boot.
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
    // Having no hive is not the same as a hive that fails: here the state is taken, while
    // CoreTimeZoneFailedWrite expects it to be refused.
    core_daylight_set(1);
    EXPECT_EQ(core_time_zone_get(&z), TIME_ZONE_ID_DAYLIGHT) << "the kernel keeps the state";
}

// A hive that cannot take a write under a running handset: the write
// fails, says why in the handset's log, and the kernel's copy stays what
// the hive holds, so that nothing applies now that the next boot forgets.
struct failed_write_case {
    const char* reading;
    bool truncated; // else the disk is full
};

const failed_write_case kFailedWrites[] = {
    {"a hive truncated to nothing", true},
    {"a disk with no room for the hive's log", false},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// failed_write_case.
void PrintTo(const failed_write_case& c, std::ostream* os) {
    *os << c.reading;
}

class CoreTimeZoneFailedWrite : public ::testing::TestWithParam<failed_write_case> {};

// The zone the hive of `dir` holds, read afresh.
bool hive_zone(const std::string& dir, TIME_ZONE_INFORMATION& out) {
    uint32_t code = 0;
    std::string error;
    std::unique_ptr<zel::hive> h = zel::hive::open(dir, code, error);
    zel::reg_key_id key = 0;
    zel::reg_value v;
    // The size is checked before the copy, so a value of another length counts as no zone and
    // `out` stays as it was.
    if (!h || h->find({zel::kRootLocalMachine, {"Time Zones", "Current"}}, key) != 0 ||
        h->get(key, zel::kTimeZoneInformation, v) != 0 || v.data.size() != sizeof out)
        return false;
    std::memcpy(&out, v.data.data(), sizeof out);
    return true;
}

TEST_P(CoreTimeZoneFailedWrite, ChangesNeitherTheKernelsCopyNorTheHiveAndSaysWhy) {
    zel::test::small_disk disk(zel::test::small_disk::room_for_a_handset());
    if (!disk.unavailable().empty()) {
        GTEST_SKIP() << disk.unavailable();
    }
    const std::string dir = disk.path() + "/handset";
    zel::boot_request r{zel::test::handset::manual(), ZEL_BIN_DIR};
    r.board.dir = dir;
    std::string error;
    ASSERT_TRUE(zel::handset_boot(r, error)) << error;
    { zel::test::handset_hive seeded(dir); }
    ASSERT_TRUE(zel::host_reattach(dir.c_str()));
    const TIME_ZONE_INFORMATION berlin = zone_of(-60, u"S", u"D");
    // A write that succeeds comes first, so that the failing one has a known record to leave in
    // place.
    ASSERT_NE(core_time_zone_set(&berlin), 0u);

    if (GetParam().truncated) {
        ASSERT_EQ(truncate((dir + "/hive.db").c_str(), 0), 0);
        zel::attached_hive_close(); // the next call comes to the file afresh
    } else {
        disk.fill();
    }
    const TIME_ZONE_INFORMATION east = zone_of(-120, u"E", u"ED");
    EXPECT_EQ(core_time_zone_set(&east), 0u);
    core_daylight_set(1);
    TIME_ZONE_INFORMATION z{};
    EXPECT_EQ(core_time_zone_get(&z), TIME_ZONE_ID_STANDARD) << "the daylight state not taken";
    EXPECT_TRUE(same(z, berlin)) << "the kernel's copy kept what the hive holds";
    const std::string log = zel::test::log_text(dir);
    EXPECT_NE(log.find("kernel: time zone not stored: "), std::string::npos) << log;
    EXPECT_NE(log.find("kernel: daylight state not stored: "), std::string::npos) << log;

    disk.spill();
    zel::attached_hive_close();
    TIME_ZONE_INFORMATION kept{};
    // The truncated hive has lost its record, so only the full-disk case has something to compare.
    if (!GetParam().truncated) {
        ASSERT_TRUE(hive_zone(dir, kept));
        EXPECT_TRUE(same(kept, berlin)) << "the hive and the kernel agree";
    }
    zel::host_reattach("/nonexistent-handset");
    EXPECT_TRUE(zel::handset_halt(dir, error)) << error;
}

INSTANTIATE_TEST_SUITE_P(Faults, CoreTimeZoneFailedWrite, ::testing::ValuesIn(kFailedWrites));

TEST(CoreTimeZoneNoHandset, CannotBeReadOrWrittenWhereNoHandsetRuns) {
    zel::host_reattach("/nonexistent-handset");
    TIME_ZONE_INFORMATION z{};
    // Unknown, not standard: a running handset without a hive still answers with standard time.
    EXPECT_EQ(core_time_zone_get(&z), TIME_ZONE_ID_UNKNOWN);
    EXPECT_EQ(core_time_zone_set(&z), 0u);
}

} // namespace
