// Faults a handset survives, driven from outside as a user would.
#include "support/child_process.h"
#include "support/handset_fixture.h"
#include "support/run_zeltime.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using zel::test::run_zeltime;

TEST(Faults, ADeviceManagerKilledIsShownAndAHaltAndBootBringTheHandsetBack) {
    const std::string dir = zel::test::temp_dir("zel-faults");
    ASSERT_EQ(run_zeltime(dir, {"boot", "--manual-clock"}).status, 0);
    ASSERT_EQ(run_zeltime(dir, {"reg", "set", "HKCU\\ControlPanel\\Time", "UseGsmNetworkTime", "7",
                                "--dword"})
                  .status,
              0);
    EXPECT_NE(run_zeltime(dir, {"status"}).out.find("device manager: yes"), std::string::npos);
    std::ifstream pid_file(dir + "/devmgr.pid");
    pid_t pid = 0;
    pid_file >> pid;
    ASSERT_GT(pid, 0);
    kill(pid, SIGKILL);
    EXPECT_TRUE(zel::test::eventually([&] {
        return run_zeltime(dir, {"status"}).out.find("device manager: no") !=
               std::string::npos;
    }));
    EXPECT_EQ(run_zeltime(dir, {"get", "--secs"}).status, 0) << "time queries still answer";
    EXPECT_EQ(run_zeltime(dir, {"halt"}).status, 0);
    ASSERT_EQ(run_zeltime(dir, {"boot", "--manual-clock"}).status, 0);
    EXPECT_EQ(run_zeltime(dir, {"reg", "get", "HKCU\\ControlPanel\\Time", "UseGsmNetworkTime"}).out,
              "7\n")
        << "the registry is intact";
    EXPECT_NE(run_zeltime(dir, {"status"}).out.find("device manager: yes"), std::string::npos);
    run_zeltime(dir, {"halt"});
    zel::test::remove_tree(dir);
}

} // namespace
