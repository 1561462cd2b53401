// Uptime under a stream of base pairs that move the time of day, as user
// times handed to the modem make them: time_get_uptime_ms must never go
// back, whatever the pairs' stamps and however the readers fall.
#include "emu/clock/clock_server_link.h"
#include "support/handset_fixture.h"
#include "tod/tod.h"
#include "zel_time.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <random>
#include <thread>
#include <vector>

namespace {

uint64_t value(const u64& v) {
    return uint64_t{v.high} << 32 | v.low;
}

// A live clock of the handset's own (no clock server), so that the count
// moves between a pair's first look at the time and its installation.
zel::board_options live_clock() {
    zel::board_options o;
    o.mode = zel::clock_mode::live;
    o.clock_server = zel::kClockServerOff;
    return o;
}

// The pair the modem makes of a user time: the count now, and the user's
// time, which lies anywhere within its 1.25 ms period (0 to 49,151 fine
// units) and some seconds from the time in force.
time_stamp user_time_stamp(std::minstd_rand& chance) {
    time_stamp now;
    time_get(&now);
    const uint64_t periods = (value(now) >> 16) + (chance() % 2 ? 800 * 5 : -800 * 5);
    const uint64_t stamp = periods << 16 | chance() % 49152;
    return {static_cast<uint32_t>(stamp), static_cast<uint32_t>(stamp >> 32)};
}

TEST(UptimeUnderPairs, NeverGoesBackOver1500UserTimePairsReadBy8Threads) {
    zel::test::handset board(live_clock());
    uptime_base_init();
    std::atomic<bool> done{false};
    std::atomic<uint64_t> backs{0}, reads{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 8; ++i)
        readers.emplace_back([&] {
            uint64_t last = 0;
            while (!done.load(std::memory_order_relaxed)) {
                u64 up;
                time_get_uptime_ms(&up);
                if (value(up) < last)
                    backs.fetch_add(1);
                last = value(up);
                reads.fetch_add(1, std::memory_order_relaxed);
            }
        });
    std::minstd_rand chance(12345);
    for (int pair = 0; pair < 1500; ++pair) {
        const time_stamp stamp = user_time_stamp(chance);
        time_tod_set_apps_bases(timetick_get_safe(), &stamp);
        // Pairs come one at a time, as user times do, so that they meet the
        // count at every point of its updates.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    done = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_GT(reads.load(), 0u);
    EXPECT_EQ(backs.load(), 0u) << "uptime went back " << backs.load() << " times";
}

} // namespace
