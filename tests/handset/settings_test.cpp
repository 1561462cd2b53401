// The time settings as the start-up and the time event thread read them.
#include "attach.h"
#include "emu/view/notice_journal_view.h"
#include "handset/settings.h"
#include "support/handset_fixture.h"
#include "support/handset_hive.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

constexpr const char* kTimeKey = "HKEY_CURRENT_USER\\ControlPanel\\Time";

// Reads from position 0, so the result holds the journal from its start and the tests can compare
// absolute counts.
std::vector<zel::notice_entry> notices() {
    return zel::journal_read(*reinterpret_cast<const zel::notice_journal*>(zel::segment()->journal),
                             0)
        .entries;
}

class TimeSettings : public ::testing::Test {
  protected:
    zel::test::handset board;
    zel::test::handset_hive registry{board.dir()};
};

TEST_F(TimeSettings, ReadsTheThreeValuesAndNoticesTheTwo) {
    registry.set_dword(kTimeKey, "UseGsmNetworkTime", 1);
    registry.set_dword(kTimeKey, "AppsToModemTimeOffset", 0xFFFFFFFFu);
    registry.set_dword(kTimeKey, "NITZUpdateTime", 0);
    uint32_t gsm = 0, offset = 0;
    // Set to the opposite of the registry's 0, so the check below proves that the read wrote it.
    nitz_update_time = 1;
    ASSERT_EQ(time_settings_read(&gsm, &offset), 0u);
    EXPECT_EQ(gsm, 1u);
    EXPECT_EQ(offset, 0xFFFFFFFFu);
    EXPECT_EQ(nitz_update_time, 0u);
    time_settings_notify(gsm, offset);
    const auto n = notices();
    ASSERT_EQ(n.size(), 1u);
    // Three 32-bit words, low byte first: the notice kind 4, the network time setting 1 and the
    // offset 0xFFFFFFFF. NITZUpdateTime is not sent; it stays in this process as nitz_update_time.
    const unsigned char expected[12] = {4, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(n[0].size, 12u);
    EXPECT_EQ(std::memcmp(n[0].words, expected, 12), 0);
}

TEST_F(TimeSettings, NoKeyReadsNothing) {
    registry.remove_key(kTimeKey);
    // Distinct markers show that a missing key leaves both outputs and the flag alone, so a caller
    // has to initialise them or check the result.
    uint32_t gsm = 7, offset = 8;
    nitz_update_time = 1;
    EXPECT_EQ(time_settings_read(&gsm, &offset), TIME_SETTINGS_NO_KEY);
    EXPECT_EQ(gsm, 7u);
    EXPECT_EQ(offset, 8u);
    EXPECT_EQ(nitz_update_time, 1u);
}

// A missing value is not an error: the result is still 0, and the caller cannot tell it from a
// value that equals what the destination held before.
TEST_F(TimeSettings, AbsentValuesLeaveTheirDestinations) {
    registry.remove_value(kTimeKey, "UseGsmNetworkTime");
    registry.remove_value(kTimeKey, "AppsToModemTimeOffset");
    registry.set_dword(kTimeKey, "NITZUpdateTime", 0);
    uint32_t gsm = 0, offset = 0;
    nitz_update_time = 1;
    EXPECT_EQ(time_settings_read(&gsm, &offset), 0u);
    EXPECT_EQ(gsm, 0u);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(nitz_update_time, 0u);
    registry.remove_value(kTimeKey, "NITZUpdateTime");
    EXPECT_EQ(time_settings_read(&gsm, &offset), 0u);
    EXPECT_EQ(nitz_update_time, 0u) << "a deleted value keeps the last one read";
}

TEST_F(TimeSettings, AValueWiderThanFourBytesIsNotWrittenPastItsDestination) {
    registry.set_bytes(kTimeKey, "UseGsmNetworkTime", REG_BINARY, {1, 2, 3, 4, 5, 6, 7, 8});
    // The text 42 in 16-bit characters with its terminator, which makes 6 bytes.
    registry.set_bytes(kTimeKey, "AppsToModemTimeOffset", REG_SZ, {'4', 0, '2', 0, 0, 0});
    // Each guard lies directly behind a destination. If all 8 bytes were copied to gsm, the last
    // four would turn the first guard into 0x08070605.
    struct {
        uint32_t gsm = 0x11111111, guard = 0x22222222, offset = 0x33333333, guard2 = 0x44444444;
    } d;
    // A value that does not fit is treated like an absent one, so the read as a whole succeeds.
    EXPECT_EQ(time_settings_read(&d.gsm, &d.offset), 0u);
    EXPECT_EQ(d.gsm, 0x11111111u) << "8 bytes do not fit: left as it was";
    EXPECT_EQ(d.guard, 0x22222222u);
    EXPECT_EQ(d.offset, 0x33333333u) << "6 bytes do not fit either";
    EXPECT_EQ(d.guard2, 0x44444444u);
}

} // namespace
