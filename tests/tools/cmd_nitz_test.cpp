// zeltime nitz --wait, as a user runs it on a whole handset: it returns once
// the time service has applied the notification, so that the command its
// hint prints, pasted, hands the time to the modem however long the
// device manager was kept from running.
#include "support/cli_handset.h"

#include <csignal>
#include <gtest/gtest.h>
#include <regex>
#include <thread>

namespace {

using zel::test::run_zeltime;

class ZeltimeNitz : public zel::test::cli_handset {
  protected:
    void SetUp() override { boot({}, false); }
    int device_manager_pid() {
        std::smatch m;
        const std::string status = ok({"status"});
        return std::regex_search(status, m, std::regex("device manager pid: ([0-9]+)"))
                   ? std::stoi(m[1])
                   : 0;
    }
    // The year of the handset's time of day, as the library answers it.
    std::string year() {
        const std::string secs = ok({"get", "--secs"});
        const std::string date = ok({"jul", secs.substr(0, secs.size() - 1)});
        return date.substr(date.find(' ') + 1, 4);
    }
    bool year_becomes(const std::string& wanted) {
        for (int i = 0; i < 250; ++i) {
            if (year() == wanted)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

// The device manager stopped for 200 ms while the notification is on its
// way: --wait waits it out, and the advance it then names ends the time
// event thread's sleep in every run.
TEST_F(ZeltimeNitz, TheHintsCommandAfterAWaitHandsTheTimeToTheModemInEveryRun) {
    const int devmgr = device_manager_pid();
    ASSERT_GT(devmgr, 0);
    for (int run = 0; run < 20; ++run) {
        const std::string y = std::to_string(2031 + run);
        ASSERT_EQ(kill(devmgr, SIGSTOP), 0);
        std::thread resume([devmgr] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            kill(devmgr, SIGCONT);
        });
        const auto r = run_zeltime(dir, {"nitz", "--time", y + "-01-01 00:00:00", "--wait"});
        resume.join();
        ASSERT_EQ(r.status, 0) << r.err;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.out, m,
                                      std::regex("`zeltime --handset (\\S+) clock "
                                                 "advance ([0-9]+)`")))
            << r.out;
        EXPECT_EQ(m[1], dir);
        ASSERT_EQ(run_zeltime(dir, {"--handset", m[1], "clock", "advance", m[2]}).status, 0);
        EXPECT_TRUE(year_becomes(y)) << "run " << run << ": " << year();
    }
}

TEST_F(ZeltimeNitz, WithoutWaitTheHintNamesTheWaitAndNoAdvance) {
    const std::string out = ok({"nitz", "--time", "2031-01-01 00:00:00"});
    EXPECT_NE(out.find("next: the time service applies it a moment later unless NITZUpdateTime "
                       "is 0 (--wait returns once it has)"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("clock advance"), std::string::npos) << out;
}

TEST_F(ZeltimeNitz, AWaitForAZoneAloneReturnsOnceItIsWritten) {
    const std::string out = ok({"nitz", "--tz-offset", "120", "--wait"});
    EXPECT_NE(out.find("applied: by the time service\n"), std::string::npos) << out;
    EXPECT_NE(ok({"rtc"}).find("bias minutes: -120\n"), std::string::npos);
}

TEST_F(ZeltimeNitz, AWaitSaysWhyWhenTheTimeServiceAppliesNone) {
    ok({"reg", "set", "HKCU\\ControlPanel\\Time", "NITZUpdateTime", "0"});
    ok({"event", "TimeRegistryUpdatedEvent"});
    std::string err;
    for (int i = 0; i < 100; ++i) { // the time event thread reads the settings a moment later
        // A zone alone: a time applied would leave the time event thread
        // asleep on the manual clock, with the settings event behind it.
        const auto r = run_zeltime(dir, {"nitz", "--tz-offset", "60", "--wait"});
        err = r.err;
        if (r.status == 1)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(err.find("took the network time and applied none of it: NITZUpdateTime is 0"),
              std::string::npos)
        << err;
    EXPECT_EQ(zel::test::line_count(err), 1) << err;
}

} // namespace
