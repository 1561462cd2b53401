// The live count as a function of the host clock and the board's anchor:
// on a page in this process's memory, so that the updaters and the writer
// can be raced directly.
#include "emu/clock/clock_anchor.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

using zel::clock_update;

// GoogleTest builds a new fixture for each test, so no anchor carries over from one to the next.
// `owned` is declared before `page` because members are initialised in that order and the
// reference binds to what the pointer holds.
class ClockAnchor : public ::testing::Test {
  protected:
    std::unique_ptr<zel::sleep_clock_page> owned = std::make_unique<zel::sleep_clock_page>();
    zel::sleep_clock_page& page = *owned;

    void start(zel::clock_mode mode, uint32_t count, bool enabled) {
        zel::anchor_start(page, mode, count, enabled, 210);
    }
};

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TEST_F(ClockAnchor, ALiveCountFollowsTheHostClockFromItsStart) {
    start(zel::clock_mode::live, 1000, true);
    EXPECT_EQ(page.count(), 1000u);
    sleep_ms(20);
    ASSERT_EQ(zel::clock_update_count(page, zel::host_mono_ns()), clock_update::published);
    // 20 ms is 655 ticks; a busy machine may sleep longer, never shorter.
    EXPECT_GE(page.count() - 1000u, 655u);
    // One second of ticks: loose enough for a late wake-up, tight enough to catch a count kept in
    // the wrong unit.
    EXPECT_LT(page.count() - 1000u, 32768u);
    // The timeline starts at 0, so it equals the ticks since the start, whatever count that began
    // from.
    EXPECT_EQ(page.timeline.load(), page.count() - 1000u);
}

TEST_F(ClockAnchor, AHeldClockIsNotUpdated) {
    struct held_case {
        const char* reading;
        zel::clock_mode mode;
        bool enabled;
    } cases[] = {
        {"a manual clock moves only when set or advanced", zel::clock_mode::manual, true},
        {"a disabled live clock holds its count", zel::clock_mode::live, false},
    };
    for (const held_case& c : cases) {
        start(c.mode, 77, c.enabled);
        // Time for about 65 ticks, so a clock that ran by mistake would show.
        sleep_ms(2);
        EXPECT_EQ(zel::clock_update_count(page, zel::host_mono_ns()), clock_update::held)
            << c.reading;
        EXPECT_EQ(page.count(), 77u) << c.reading;
    }
}

TEST_F(ClockAnchor, SetAndAdvanceMoveTheCountAndOnlyAdvanceMovesTheTimeline) {
    // The count starts 0x100 ticks short of the 32-bit wrap: advancing by 0x200 uses those up and
    // leaves 0x100, while the wider timeline takes the whole 0x200.
    start(zel::clock_mode::manual, 0xFFFFFF00u, true);
    zel::anchor_advance(page, 0x200);
    EXPECT_EQ(page.count(), 0x100u) << "the count wraps";
    EXPECT_EQ(page.timeline.load(), 0x200u);
    zel::anchor_set_count(page, 5);
    EXPECT_EQ(page.count(), 5u);
    EXPECT_EQ(page.timeline.load(), 0x200u) << "a set fires no timer";
    // An even sequence means no change is under way, and the low 32 bits of the published word
    // repeat it. Were the two left apart, updates would answer busy.
    EXPECT_EQ(page.anchor_seq.load() % 2, 0u);
    EXPECT_EQ(static_cast<uint32_t>(page.published.load()), page.anchor_seq.load());
}

TEST_F(ClockAnchor, AnEnableBitWrittenByADriverAsksTheBoardToReanchor) {
    start(zel::clock_mode::live, 0, false);
    // Only the control bit changes here; the anchor still describes a stopped clock. The updater
    // reports that mismatch, and the count stays put until anchor_follow_enable() brings the
    // anchor into line.
    page.control.fetch_or(zel::kTickEnable); // the start-up handshake's write
    EXPECT_EQ(zel::clock_update_count(page, zel::host_mono_ns()), clock_update::needs_anchor);
    EXPECT_EQ(page.count(), 0u) << "an updater never changes the anchor";
    EXPECT_TRUE(zel::anchor_follow_enable(page));
    EXPECT_FALSE(zel::anchor_follow_enable(page)) << "nothing left to follow";
    sleep_ms(5);
    EXPECT_EQ(zel::clock_update_count(page, zel::host_mono_ns()), clock_update::published);
    EXPECT_GT(page.count(), 0u);

    page.control.fetch_and(~zel::kTickEnable);
    EXPECT_EQ(zel::clock_update_count(page, zel::host_mono_ns()), clock_update::needs_anchor);
    EXPECT_TRUE(zel::anchor_follow_enable(page));
    // Read after the anchor has followed the cleared bit, since until then the count may still
    // take in ticks from the running time.
    const uint32_t held = page.count();
    sleep_ms(5);
    EXPECT_EQ(zel::clock_update_count(page, zel::host_mono_ns()), clock_update::held);
    EXPECT_EQ(page.count(), held);
}

TEST_F(ClockAnchor, AnUpdateDuringAChangeOfTheAnchorWritesNothing) {
    start(zel::clock_mode::live, 0, true);
    sleep_ms(2);
    page.anchor_seq.fetch_add(1); // the board is half-way through a change
    const uint64_t before = page.published.load();
    EXPECT_EQ(zel::clock_update_count(page, zel::host_mono_ns()), clock_update::busy);
    EXPECT_EQ(page.published.load(), before);
    // The sequence is even again but two ahead of the one in the published word, so evenness alone
    // must not let an updater write.
    page.anchor_seq.fetch_add(1); // whole again, but of a generation the word does not carry
    EXPECT_EQ(zel::clock_update_count(page, zel::host_mono_ns()), clock_update::busy);
    EXPECT_EQ(page.published.load(), before);
}

// A clock server and the board's own thread may both update a page while
// the board sets it forward and advances it: a reader never sees the count
// or the timeline go back.
TEST_F(ClockAnchor, ManyUpdatersAndTheWriterNeverTakeTheCountBack) {
    start(zel::clock_mode::live, 0, true);
    std::atomic<bool> stop{false};
    std::vector<std::thread> updaters;
    for (int i = 0; i < 4; ++i)
        updaters.emplace_back([&] {
            while (!stop.load())
                zel::clock_update_count(page, zel::host_mono_ns());
        });
    std::thread writer([&] {
        for (int i = 0; i < 200 && !stop.load(); ++i) {
            // Steps 49, 99, 149 and 199 set the count; the others advance it. The 1000 ticks,
            // about 30 ms, leave room for what the updaters publish between the read and the set.
            if (i % 50 == 49)
                zel::anchor_set_count(page, page.count() + 1000);
            else
                zel::anchor_advance(page, 7);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    uint32_t last = page.count();
    uint64_t last_timeline = page.timeline.load();
    // Tallied here and checked after the joins: a fatal assertion inside the loop would return
    // with threads still joinable, and destroying those ends the process.
    int went_back = 0, timeline_back = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    while (std::chrono::steady_clock::now() < end) {
        const uint32_t c = page.count();
        const uint64_t t = page.timeline.load();
        // The signed difference keeps the order across a wrap: from 0xFFFFFFFE to 5 is +7, where a
        // plain comparison would call it a step back.
        if (static_cast<int32_t>(c - last) < 0)
            ++went_back;
        if (t < last_timeline)
            ++timeline_back;
        last = c;
        last_timeline = t;
    }
    stop.store(true);
    writer.join();
    for (std::thread& t : updaters)
        t.join();
    EXPECT_EQ(went_back, 0);
    EXPECT_EQ(timeline_back, 0);
}

} // namespace
