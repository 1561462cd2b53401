// What the command line says when the handset cannot store what it was
// handed: a registry hive truncated under a running handset, a disk with
// not one byte left. The zone that network time brings is not applied
// where the hive did not take it, the handset's log says why, and set-time,
// which waits for its write, fails with the reason.
#include "support/cli_handset.h"
#include "support/small_disk.h"

#include <chrono>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>
#include <unistd.h>

namespace {

using zel::test::run_result;
using zel::test::run_zeltime;

// Waits up to 5 s for `text` in the handset's log.
bool logged_within(const std::string& dir, const std::string& text) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (zel::test::log_text(dir).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class FailedWrites : public zel::test::cli_handset {};

TEST_F(FailedWrites, NetworkTimeOnATruncatedHiveAppliesNoZoneAndSaysWhy) {
    boot({}, false);
    ASSERT_EQ(truncate((dir + "/hive.db").c_str(), 0), 0);
    ok({"nitz", "--tz-offset", "120", "--dst-offset", "60"});
    EXPECT_TRUE(logged_within(dir, "kernel: daylight state not stored: "))
        << zel::test::log_text(dir);
    EXPECT_TRUE(logged_within(dir, "kernel: time zone not stored: ")) << zel::test::log_text(dir);
    const std::string rtc = ok({"rtc"});
    EXPECT_NE(rtc.find("\nbias minutes: 0\ndaylight: no\n"), std::string::npos)
        << rtc << "the kernel's copy holds what the hive held";
    const nlohmann::json status = nlohmann::json::parse(ok({"status", "--json"}));
    EXPECT_GE(status["failed_writes"]["count"].get<int>(), 2) << status;
    EXPECT_NE(
        status["failed_writes"]["last"].get<std::string>().find(" not stored: registry hive "),
        std::string::npos)
        << status;
}

TEST(FailedWritesFullDisk, SetTimeFailsWithTheReason) {
    zel::test::small_disk disk(zel::test::small_disk::room_for_a_handset());
    if (!disk.unavailable().empty()) {
        GTEST_SKIP() << disk.unavailable();
    }
    const std::string dir = disk.path() + "/handset";
    ASSERT_EQ(run_zeltime(dir, {"boot", "--manual-clock"}).status, 0);
    zel::test::small_disk::pad_to_block(dir + "/log");
    disk.fill();
    const run_result r = run_zeltime(dir, {"set-time", "2030-01-01 00:00:00"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    disk.spill();
    EXPECT_EQ(run_zeltime(dir, {"set-time", "2030-01-01 00:00:00"}).status, 0)
        << "the failure was this command's, not the handset's for good";
    run_zeltime(dir, {"halt"});
}

} // namespace
