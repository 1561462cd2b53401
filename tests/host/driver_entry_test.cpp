// The stream-driver entry points and the one-time start-up they run.
#include "attach.h"
#include "emu/view/notice_journal_view.h"
#include "handset/settings.h"
#include "support/child_process.h"
#include "support/handset_fixture.h"
#include "support/handset_hive.h"
#include "zel_time.h"
#include "zel_time_driver.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kTimeKey = "HKEY_CURRENT_USER\\ControlPanel\\Time";

// The first word of a notice is its kind. These tests use kind 4 for the settings and kind 0 for
// the modem's bases, and filter because a start-up can write both to the same journal.
std::vector<zel::notice_entry> notices_of_kind(uint32_t kind) {
    std::vector<zel::notice_entry> out;
    const auto& j = *reinterpret_cast<const zel::notice_journal*>(zel::segment()->journal);
    for (const auto& e : zel::journal_read(j, 0).entries)
        if (e.words[0] == kind)
            out.push_back(e);
    return out;
}

TEST(DriverEntryPoints, AnswerAsTheirTableSays) {
    // Open hands its first argument back as the handle, 0 included; the later calls then depend
    // only on whether that handle is 0.
    EXPECT_EQ(TMS_Open(5, 0, 0), 5u);
    EXPECT_EQ(TMS_Open(0, 0, 0), 0u);
    unsigned char out[4] = {1, 2, 3, 4};
    uint32_t returned = 99;
    EXPECT_EQ(TMS_IOControl(1, 0x01012EF0u, nullptr, 0, out, sizeof out, &returned), 1);
    // A different control code gives the same answer, so the code does not matter.
    EXPECT_EQ(TMS_IOControl(7, 0, nullptr, 0, out, sizeof out, &returned), 1);
    // The sum of the initial 1, 2, 3 and 4.
    EXPECT_EQ(out[0] + out[1] + out[2] + out[3], 10) << "the output buffer is left as it was";
    EXPECT_EQ(returned, 99u);
    EXPECT_EQ(TMS_IOControl(0, 0, nullptr, 0, out, sizeof out, &returned), 0);
    EXPECT_EQ(TMS_Read(1, out, 4), 0u);
    EXPECT_EQ(TMS_Write(1, out, 4), 0u);
    EXPECT_EQ(TMS_Seek(1, 10, 0), 0u);
    EXPECT_EQ(TMS_Deinit(1), 1);
    EXPECT_EQ(TMS_Close(0), 0) << "and still releases the registration";
    EXPECT_EQ(TMS_Close(3), 1);
}

// The start-up starts tasks and an extension thread that run for ever, so
// it runs in a child process of the test, which lives until the test ends;
// what only that process knows (nitz_update_time) comes back through
// memory shared with it.
class Startup : public ::testing::Test {
  protected:
    void SetUp() override {
        // The mapping is made before the child is started, so both processes see the same memory.
        // It begins zeroed, and a test that expects 0 from it relies on the child having written
        // that 0.
        shared = static_cast<std::atomic<uint32_t>*>(
            mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    }
    void TearDown() override {
        // Ends the child while the board and the hive still exist, since its tasks go on using
        // them.
        driver.reset();
        munmap(shared, 4096);
    }
    // Runs TMS_Init in the child; its result and the flag after it.
    void init_in_child(int calls = 1) {
        driver = std::make_unique<zel::test::child_process>([this, calls] {
            for (int i = 0; i < calls; ++i) {
                // Each round overwrites the result, so with two calls the test sees what the
                // second TMS_Init returned. TMS_Deinit in between must not make the start-up run
                // again.
                shared[0] = TMS_Init(u"Drivers\\BuiltIn\\ZelTime", nullptr);
                TMS_Deinit(1);
            }
            shared[1] = nitz_update_time;
        });
    }
    zel::test::handset board;
    zel::test::handset_hive registry{board.dir()};
    std::atomic<uint32_t>* shared = nullptr;
    std::unique_ptr<zel::test::child_process> driver;
};

TEST_F(Startup, RunsOnceAndASecondInitDoesNothing) {
    init_in_child(2);
    EXPECT_EQ(shared[0].load(), 1u);
    EXPECT_EQ(notices_of_kind(4).size(), 1u) << "one settings notice: one start-up";
    EXPECT_EQ(shared[1].load(), 1u) << "the default registry says 1";
}

// The children have separate globals, so a single notice means that the mark for a finished
// start-up lies in state both processes share.
TEST_F(Startup, TwoProcessesRacingRunItOnce) {
    // Both children start at once; each ends (with _exit, its tasks with it)
    // once its TMS_Init has returned.
    pid_t children[2];
    for (pid_t& c : children) {
        c = fork();
        if (c == 0) {
            TMS_Init(nullptr, nullptr);
            _exit(0);
        }
    }
    // Both children have ended before the count is taken, so a second notice could not still be on
    // its way.
    for (pid_t c : children)
        waitpid(c, nullptr, 0);
    EXPECT_EQ(notices_of_kind(4).size(), 1u);
}

TEST_F(Startup, NitzUpdateTimeZeroInTheRegistryStaysZero) {
    // The default is 1, so a final 0 can only come from the registry, and the start-up must not
    // overwrite it after reading.
    registry.set_dword(kTimeKey, "NITZUpdateTime", 0);
    init_in_child();
    EXPECT_EQ(shared[1].load(), 0u);
}

// The start-up differs here from the time event thread, which sends nothing after a failed read:
// it sends the notice anyway, with both values at 0.
TEST_F(Startup, NoSettingsKeyStillSendsTheNoticeWithZerosAndTheFlagIsOne) {
    registry.remove_key(kTimeKey);
    init_in_child();
    const auto settings = notices_of_kind(4);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].words[1], 0u);
    EXPECT_EQ(settings[0].words[2], 0u);
    EXPECT_EQ(shared[1].load(), 1u);
}

TEST_F(Startup, TheModemsBasesArriveAndUptimeCountsFromZero) {
    init_in_child();
    // The extension thread delivers the bases on its own, possibly after TMS_Init has returned, so
    // the test has to wait.
    EXPECT_TRUE(zel::test::eventually([] { return !notices_of_kind(0).empty(); }))
        << "the first bases, through the extension";
    EXPECT_EQ(notices_of_kind(0).size(), 1u);
    // A thousand million seconds is over 31 years, far more than a count from the epoch could
    // reach here. The call runs in the test's process, so the bases reach it through shared
    // memory.
    EXPECT_GT(time_get_secs(), 1'000'000'000u) << "the modem's time, not the epoch";
    u64 up;
    time_get_uptime_ms(&up);
    EXPECT_EQ(up.high, 0u);
    EXPECT_LT(up.low, 100u) << "the manual clock has not moved";
}

TEST_F(Startup, WithoutTheRadioLayerOrSmemTheServiceRunsOn) {
    for (const char* lib : {"ril.dll", "smem.dll"}) {
        SCOPED_TRACE(lib);
        // Each library is removed from a fresh board, so only one is missing at a time and no
        // finished start-up is left over from the round before.
        zel::test::handset other;
        zel::test::handset_hive other_registry(other.dir());
        std::remove((other.dir() + "/lib/" + lib).c_str());
        init_in_child();
        EXPECT_EQ(shared[0].load(), 1u);
        EXPECT_TRUE(zel::test::eventually([] { return !notices_of_kind(0).empty(); }))
            << "the modem's bases still arrive";
        // Ends this round's child before its board goes out of scope.
        driver.reset();
    }
}

TEST_F(Startup, WithoutTheExtensionNoBasesAreRequested) {
    std::remove((board.dir() + "/lib/trstai_extension.dll").c_str());
    init_in_child();
    EXPECT_EQ(shared[0].load(), 1u);
    // A missing notice cannot be waited for, so the test gives a wrong one 100 ms of real time to
    // appear.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(notices_of_kind(0).empty());
    EXPECT_EQ(time_get_secs(), 0u) << "still on the epoch";
}

} // namespace
