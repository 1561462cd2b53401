// The time of day on a handset of the test's own with a manual clock: the
// base pair, the client calls, the uptime base and the bases notice.
#include "attach.h"
#include "emu/kernel/notice_journal.h"
#include "emu/view/notice_journal_view.h"
#include "platform/core.h"
#include "support/handset_fixture.h"
#include "tod/time_shared.h"
#include "tod/tod.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Checks how a 32,768 Hz tick count becomes time of day and uptime, and what is sent when the base
// pair changes. A query takes the ticks run since the base tick, modulo 2^32, and adds them to the
// base stamp. The clock tests place the manual count and the bases, then query; the notice tests
// read the journal back from the handset's segment. A stamp counts 1.25 ms periods from bit 16 up
// and fine units below that, 49,152 to a period and 1,200 to a tick, so one second is 800 << 16 =
// 0x3200000.
uint64_t value(const u64& v) {
    return uint64_t{v.high} << 32 | v.low;
}
u64 make(uint64_t v) {
    return u64{static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)};
}

uint64_t stamp_now() {
    time_stamp s;
    EXPECT_EQ(time_get(&s), 0u);
    return value(s);
}

uint64_t uptime_now() {
    u64 v;
    time_get_uptime_ms(&v);
    return value(v);
}

// Refers into the handset's segment rather than copying it, so it needs the fixture's board to
// exist and shows the notices that have arrived so far.
const zel::notice_journal& journal() {
    return *reinterpret_cast<const zel::notice_journal*>(zel::segment()->journal);
}

class TimeOfDay : public ::testing::Test {
  protected:
    // gtest builds a new fixture for each test, so a test can expect exact journal counts and a
    // zero base pair without clearing anything.
    zel::test::handset board;
};

TEST_F(TimeOfDay, TheZeroRecordCountsFromTheEpoch) {
    // With base tick 0 and stamp 0 the count itself is the elapsed time: 360,447 ticks. Seconds
    // are cut to 10 while milliseconds round up to 11000, so the two calls can fall on different
    // sides of a second.
    board.set_count(10 * 32768 + 32767);
    EXPECT_EQ(time_get_secs(), 10u);
    u64 ms;
    time_get_ms(&ms);
    EXPECT_EQ(value(ms), 11000u) << "10.99997 s rounds to the nearest millisecond";
}

TEST_F(TimeOfDay, ABaseTickJustBeforeTheWrap) {
    const time_stamp base = make(0);
    board.set_count(0x100);
    // Written straight into the shared record, so no notice is involved. Elapsed ticks are 0x100 -
    // 0xFFFFFF00 modulo 2^32 = 0x200, or 512; a signed or widened subtraction would give a huge or
    // negative time.
    time_shared->base_tick = 0xFFFFFF00u;
    time_shared->base_stamp = base;
    // 512 ticks are 614,400 fine units: 12 periods and 24,576.
    EXPECT_EQ(stamp_now(), (uint64_t{12} << 16) | 24576u);
    u64 ms;
    time_get_ms(&ms);
    EXPECT_EQ(value(ms), 16u) << "15.625 ms";
}

TEST_F(TimeOfDay, AQueryOneSecondAfterNewBases) {
    board.set_count(5000);
    const time_stamp s = make(0x0000123456780000ull);
    time_tod_set_apps_bases(4000, &s);
    // 1,000 ticks are 1,200,000 fine units: 24 periods and 20,352 left over. The low field carries
    // at 49,152 and not at 65,536, so the units cannot simply be added to the stamp as one number.
    EXPECT_EQ(stamp_now(),
              0x0000123456780000ull + (1000ull * 1200 / 49152 << 16) + 1000 * 1200 % 49152);
    board.set_count(4000 + 32768);
    EXPECT_EQ(stamp_now(), 0x0000123456780000ull + 0x3200000u);
}

TEST_F(TimeOfDay, SecondsAtTheBaseTick) {
    board.set_count(777);
    // With no ticks elapsed the stamp is exactly one second, the edge where cutting to whole
    // seconds would give 0 if the conversion lost even one unit.
    const time_stamp one_second = make(0x3200000);
    time_tod_set_apps_bases(777, &one_second);
    EXPECT_EQ(time_get_secs(), 1u);
}

TEST_F(TimeOfDay, UptimeStartsAtZeroAndRunsOnAcrossASetBack) {
    board.set_count(123456);
    uptime_base_init();
    EXPECT_EQ(uptime_now(), 0u);
    board.advance(5 * 32768);
    EXPECT_EQ(uptime_now(), 5000u);
    // Forward by a day, then back to the epoch: further back than the uptime.
    const time_stamp day = make(uint64_t{86400} * 0x3200000);
    // A new time of day must move the uptime base by the same amount, or uptime would jump by the
    // day just added.
    time_tod_set_apps_bases(timetick_get(), &day);
    EXPECT_EQ(uptime_now(), 5000u);
    board.advance(32768);
    const time_stamp epoch = make(0);
    time_tod_set_apps_bases(timetick_get(), &epoch);
    // Time of day is now 0 while uptime is 6000 ms, so the base has to be about 2^64 - 6000.
    // Subtracting it modulo 2^64 still gives 6000, which is why the wrapped value is expected here
    // and must not be clamped to 0.
    EXPECT_GT(value(time_shared->uptime_base_ms), uint64_t{1} << 63) << "wrapped below zero";
    EXPECT_EQ(uptime_now(), 6000u);
    board.advance(32768);
    EXPECT_EQ(uptime_now(), 7000u);
}

TEST_F(TimeOfDay, UptimeBaseIsFixedOnce) {
    uptime_base_init();
    board.advance(32768);
    // The second call comes one second later and must leave the base alone; if it took a new base,
    // uptime would read 0 instead of 1000.
    uptime_base_init();
    EXPECT_EQ(uptime_now(), 1000u);
}

TEST_F(TimeOfDay, TheBasesNoticeCarriesTheExactBytes) {
    const time_stamp s = make(0x0000000100020003ull);
    time_notice_bases(0x12345678u, &s);
    const zel::journal_view v = zel::journal_read(journal(), 0);
    ASSERT_EQ(v.entries.size(), 1u);
    // Four little-endian words: kind 0, the tick 0x12345678, then the stamp's low word 0x00020003
    // and high word 1. Comparing bytes pins the order as well as the values.
    const unsigned char expected[16] = {0x00, 0x00, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12,
                                        0x03, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(v.entries[0].size, 16u);
    EXPECT_EQ(std::memcmp(v.entries[0].words, expected, 16), 0);
}

TEST_F(TimeOfDay, NewBasesSendOneNoticeWithTheCallersPair) {
    board.set_count(99);
    const time_stamp s = make(0xABCDEF0000ull);
    time_tod_set_apps_bases(42, &s);
    const zel::journal_view v = zel::journal_read(journal(), 0);
    ASSERT_EQ(v.entries.size(), 1u);
    EXPECT_EQ(v.entries[0].words[1], 42u);
    EXPECT_EQ(v.entries[0].words[2], 0xCDEF0000u);
    EXPECT_EQ(v.entries[0].words[3], 0xABu);
    // The notice carries the caller's tick, 42, while the arrival count is the board's own count
    // of 99; the two differ here so that a mix-up shows.
    EXPECT_EQ(v.entries[0].arrived_count, 99u);
}

TEST_F(TimeOfDay, TheKernelRefusesWhatIsNotANotice) {
    const uint32_t bad_kind[4] = {1, 0, 0, 0};
    // Four words, so that sending it with the bases size stays inside it.
    const uint32_t settings[4] = {4, 1, 0xFFFFFFFFu, 0};
    const uint32_t bases[4] = {0, 1, 2, 3};
    EXPECT_EQ(core_kernel_io_control(IOCTL_TIME_NOTICE, bad_kind, 16, nullptr, 0, nullptr), 0);
    EXPECT_EQ(core_kernel_io_control(IOCTL_TIME_NOTICE, bases, 12, nullptr, 0, nullptr), 0)
        << "a bases kind with the settings size";
    EXPECT_EQ(core_kernel_io_control(IOCTL_TIME_NOTICE, settings, 16, nullptr, 0, nullptr), 0);
    EXPECT_EQ(core_kernel_io_control(IOCTL_TIME_NOTICE, nullptr, 16, nullptr, 0, nullptr), 0);
    EXPECT_EQ(core_kernel_io_control(IOCTL_TIME_NOTICE, bases, 8, nullptr, 0, nullptr), 0);
    EXPECT_EQ(core_kernel_io_control(0x01012EF4u, bases, 16, nullptr, 0, nullptr), 0)
        << "another code";
    // Starts nonzero so that the check for 0 proves the call wrote it.
    uint32_t returned = 7;
    EXPECT_EQ(core_kernel_io_control(IOCTL_TIME_NOTICE, settings, 12, nullptr, 0, &returned), 1);
    EXPECT_EQ(returned, 0u);
    const zel::journal_view v = zel::journal_read(journal(), 0);
    EXPECT_EQ(v.entries.size(), 1u) << "only the good record is kept";
    // Six calls above return 0, but only five of them used IOCTL_TIME_NOTICE, and that is the
    // number counted as refused.
    EXPECT_EQ(v.refused, 5u);
}

TEST_F(TimeOfDay, TheJournalRollsOffItsOldestEntries) {
    const time_stamp s = make(1);
    // The ticks run from 0, so the ten entries lost are 0 to 9: the oldest kept is 10 and the
    // newest is kJournalSlots + 9.
    for (uint32_t i = 0; i < zel::kJournalSlots + 10; ++i)
        time_notice_bases(i, &s);
    const zel::journal_view v = zel::journal_read(journal(), 0);
    EXPECT_EQ(v.lost, 10u);
    ASSERT_EQ(v.entries.size(), zel::kJournalSlots);
    EXPECT_EQ(v.entries.front().words[1], 10u);
    EXPECT_EQ(v.entries.back().words[1], zel::kJournalSlots + 9);
}

// Two pairs that give the same time at the held count C: (C, X) and
// (C - 32768, X - 1 s). A reader that mixed one pair's stamp with the
// other's tick would see X + 1 s or X - 1 s.
TEST_F(TimeOfDay, NoQueryInAnyProcessMixesAStampWithTheOtherPairsTick) {
    constexpr uint32_t C = 0x40000000u;
    constexpr uint64_t X = 0x00000A0000000000ull;
    board.set_count(C);
    const time_stamp a = make(X), b = make(X - 0x3200000);
    // Set before the forks, so that a reader's first query already gives X.
    time_tod_set_apps_bases(C, &a);
    auto* shared = static_cast<std::atomic<uint32_t>*>(
        mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    // An anonymous mapping starts zero-filled, so the flag and both counters begin at 0. It has to
    // be shared and made before the forks; in private memory each child would count on its own
    // copy.
    std::atomic<uint32_t>& done = shared[0];
    std::atomic<uint32_t>& mixed = shared[1];
    std::atomic<uint32_t>& reads = shared[2];
    pid_t readers[2];
    for (pid_t& r : readers) {
        r = fork();
        if (r == 0) {
            while (!done.load()) {
                time_stamp s;
                time_get(&s);
                if (value(s) != X)
                    mixed.fetch_add(1);
                reads.fetch_add(1);
            }
            // _exit skips destructors and exit handlers, so a child does not tear down the fixture
            // or report test results of its own.
            _exit(0);
        }
    }
    pid_t writer = fork();
    if (writer == 0) {
        // The readers may not have run yet on a loaded machine: the pairs
        // are of no use until someone reads between them.
        while (reads.load() == 0)
            sched_yield();
        for (int i = 0; i < 20000; ++i)
            time_tod_set_apps_bases(i % 2 ? C - 32768 : C, i % 2 ? &b : &a);
        _exit(0);
    }
    waitpid(writer, nullptr, 0);
    // Raised only after the writer has ended, so the readers keep querying across all 20,000
    // changes of the pair.
    done = 1;
    for (pid_t r : readers)
        waitpid(r, nullptr, 0);
    EXPECT_GT(reads.load(), 0u);
    EXPECT_EQ(mixed.load(), 0u);
    munmap(shared, 4096);
}

} // namespace
