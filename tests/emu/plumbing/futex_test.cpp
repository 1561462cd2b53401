// A timed futex wait waits its whole time when nothing wakes it: on a
// 32-bit processor with a 64-bit time_t the old call misreads the time
// (a 250 ms wait came back at once, 1.25 s after 1 s).
#include "emu/plumbing/futex.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

TEST(Futex, ATimedWaitThatNothingWakesWaitsItsTime) {
    for (const uint64_t ms : {250u, 1250u}) {
        std::atomic<uint32_t> word{7};
        const timespec limit = zel::ns_to_timespec(ms * 1'000'000);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(zel::futex_wait(&word, 7, &limit)) << ms << " ms: a wait that timed out";
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), ms)
            << "a wait of " << ms << " ms came back early";
    }
}

TEST(Futex, AWaitOnAWordThatChangedReturnsAtOnce) {
    std::atomic<uint32_t> word{8};
    const timespec limit = zel::ns_to_timespec(5'000'000'000);
    EXPECT_TRUE(zel::futex_wait(&word, 7, &limit)) << "the word is not 7: no sleep, no time-out";
}

} // namespace
