// The re-base task on a handset with a manual clock. The task runs for ever
// once started, so each test starts it in a child process of its own; the
// test drives the clock and watches the kernel's notices, the task's timer
// and the modem's count of bases requests.
#include "attach.h"
#include "emu/kernel/notice_journal.h"
#include "emu/plumbing/modem_shared.h"
#include "emu/view/notice_journal_view.h"
#include "support/child_process.h"
#include "support/handset_fixture.h"
#include "timeval/timeval.h"
#include "tod/rebase.h"
#include "tod/time_shared.h"
#include "tod/tod.h"
#include "vek_records.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using zel::test::child_process;
using zel::test::eventually;

uint64_t value(const u64& v) {
    return uint64_t{v.high} << 32 | v.low;
}

uint64_t stamp_now() {
    time_stamp s;
    time_get(&s);
    return value(s);
}

uint64_t later_by(uint64_t stamp, uint64_t ticks) {
    time_stamp s{static_cast<uint32_t>(stamp), static_cast<uint32_t>(stamp >> 32)};
    for (; ticks > 0xFFFFFFFFu; ticks -= 0x80000000u)
        time_stamp_add_ticks(&s, 0x80000000u);
    time_stamp_add_ticks(&s, static_cast<timetick>(ticks));
    return value(s);
}

class Rebase : public ::testing::Test {
  protected:
    void SetUp() override { board.set_count(kStartCount); }

    // Starts the task and waits until it has armed its first period.
    void start_task() {
        const uint64_t timeline = zel::segment()->clock.timeline.load();
        task = std::make_unique<child_process>([] { time_rebase_start(); });
        ASSERT_TRUE(eventually([&] { return deadline() == timeline + REBASE_SPAN_TICKS; }))
            << "the task did not arm its timer for one period";
    }

    // Advances one period and waits until the task has done its work and
    // armed the next one.
    void one_period() {
        const uint64_t timeline = zel::segment()->clock.timeline.load() + REBASE_SPAN_TICKS;
        board.advance(REBASE_SPAN_TICKS);
        ASSERT_TRUE(eventually([&] { return deadline() == timeline + REBASE_SPAN_TICKS; }))
            << "no re-base in this period";
    }

    uint64_t deadline() {
        return std::atomic_ref<uint64_t>(zel::timer_rec(&time_shared->rebase_timer)->deadline)
            .load();
    }

    std::vector<zel::notice_entry> notices() {
        const auto& j = *reinterpret_cast<const zel::notice_journal*>(zel::segment()->journal);
        return zel::journal_read(j, 0).entries;
    }

    uint32_t requests() { return zel::modem_of(*zel::segment()).requests.load(); }

    static constexpr uint32_t kStartCount = 0x70000000u;
    zel::test::handset board;
    std::unique_ptr<child_process> task; // goes before the handset does
};

TEST_F(Rebase, OnePeriodGivesOneNoticeWhosePairKeepsTheTime) {
    start_task();
    EXPECT_EQ(time_shared->rebase_period_ms, 131040000u);
    EXPECT_EQ(time_shared->base_tick, kStartCount) << "the start sets the base tick";
    const uint64_t before = stamp_now();
    one_period();
    const auto n = notices();
    ASSERT_EQ(n.size(), 1u);
    const timetick tick = kStartCount + REBASE_SPAN_TICKS;
    EXPECT_EQ(n[0].size, 16u);
    EXPECT_EQ(n[0].words[0], TIME_NOTICE_BASES);
    EXPECT_EQ(n[0].words[1], tick);
    EXPECT_EQ(uint64_t{n[0].words[3]} << 32 | n[0].words[2], later_by(before, REBASE_SPAN_TICKS));
    EXPECT_EQ(time_shared->base_tick, tick);
    EXPECT_EQ(stamp_now(), later_by(before, REBASE_SPAN_TICKS));
    // Past the point where the old pair's difference would have wrapped.
    board.advance(0x100005);
    EXPECT_EQ(stamp_now(), later_by(before, uint64_t{REBASE_SPAN_TICKS} + 0x100005));
    EXPECT_EQ(notices().size(), 1u);
}

TEST_F(Rebase, AWakeUpWithoutTheTimerSignalDoesNothing) {
    start_task();
    vek_set_sigs(&time_shared->rebase_task, 0x2);
    one_period();
    one_period();
    const auto n = notices();
    ASSERT_EQ(n.size(), 2u) << "one re-base a period, none for the other signal";
    EXPECT_EQ(n[0].words[1], kStartCount + REBASE_SPAN_TICKS);
    EXPECT_EQ(n[1].words[1], kStartCount + 2 * REBASE_SPAN_TICKS);
}

TEST_F(Rebase, BasesAreAskedForOnlyWhileTheModemIsUp) {
    board.request("modem state clear 0 0x100");
    start_task();
    one_period();
    EXPECT_EQ(requests(), 0u);
    board.request("modem state set 0 0x100");
    one_period();
    EXPECT_EQ(requests(), 1u);
    EXPECT_EQ(notices().size(), 2u);
}

TEST_F(Rebase, AMissingExtensionSkipsTheRequestUntilItIsBack) {
    const std::string extension = board.dir() + "/lib/trstai_extension.dll";
    fs::remove(extension);
    start_task();
    one_period();
    EXPECT_EQ(requests(), 0u);
    EXPECT_EQ(notices().size(), 1u) << "the task went on with its re-base";
    fs::copy_file(ZEL_MODULE_DIR "/trstai_extension.dll", extension);
    one_period();
    EXPECT_EQ(requests(), 1u) << "loaded at the next period";
    EXPECT_EQ(notices().size(), 2u);
    std::ifstream log(board.dir() + "/log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("loader: cannot load trstai_extension.dll"), std::string::npos);
}

} // namespace
