// Timers and task signals on the sleep clock: with a manual clock a timer
// fires when the count is advanced past its deadline, and not before.
#include "platform/vek.h"
#include "support/handset_fixture.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

class VekTimer : public ::testing::Test {
  protected:
    zel::test::handset board;
};

uint32_t signals_of(vek_task* task) {
    // vek_wait would block; the record's first word is the signal word.
    return reinterpret_cast<std::atomic<uint32_t>*>(task)->load();
}

TEST_F(VekTimer, FiresWhenTheClockIsAdvancedPastTheDeadline) {
    vek_task* self = vek_self();
    vek_clr_sigs(self, 0xFFFFFFFFu);
    vek_timer timer;
    vek_def_timer(&timer, self, 0x1);
    vek_set_timer(&timer, 100); // 3,277 ticks, rounded up
    board.advance(3276);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(signals_of(self) & 0x1, 0u) << "fired a tick early";
    board.advance(1);
    EXPECT_EQ(vek_wait(0x1) & 0x1, 0x1u);
    vek_clr_sigs(self, 0x1);
    EXPECT_EQ(signals_of(self), 0u);
}

TEST_F(VekTimer, SettingTheCountFiresNothing) {
    vek_task* self = vek_self();
    vek_clr_sigs(self, 0xFFFFFFFFu);
    vek_timer timer;
    vek_def_timer(&timer, self, 0x1);
    vek_set_timer(&timer, 1000);
    board.set_count(0xFFFFFFF0u); // a jump of the count is not time passing
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(signals_of(self) & 0x1, 0u);
    board.advance(32768);
    EXPECT_EQ(vek_wait(0x1) & 0x1, 0x1u);
}

TEST_F(VekTimer, ATaskRunsWithItsOwnRecordAndWaitsForItsSignal) {
    static vek_task task;
    static std::atomic<vek_task*> seen{nullptr};
    static std::atomic<uint32_t> woke_with{0};
    vek_def_task(
        &task, nullptr, 0x800, 178,
        [](uint32_t parameter) {
            seen = vek_self();
            woke_with = vek_wait(0x4) | (parameter << 16);
        },
        7);
    while (!seen.load())
        std::this_thread::yield();
    EXPECT_EQ(seen.load(), &task);
    vek_set_sigs(&task, 0x2); // not in the mask: the task sleeps on
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(woke_with.load(), 0u);
    vek_set_sigs(&task, 0x4);
    while (!woke_with.load())
        std::this_thread::yield();
    EXPECT_EQ(woke_with.load(), (7u << 16) | 0x6u) << "returns all the task's signals";
}

} // namespace
