/*
 * Runs several threads that call the time functions over and over and checks that what each thread
 * reads doesn't run backwards. Each thread owns one reader, which holds the previous sample and
 * its own figures, so the loop needs no lock. A round times five calls one by one, then compares
 * three of the results with the round before. Once the threads are joined, their figures are
 * merged into one result.
 */
#include "stress.h"

#include "zel_time.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace zel {

namespace {

using clock_type = std::chrono::steady_clock;

// The high half is widened before the shift, so its bits survive: high 1 and low 5 give
// 4294967301.
uint64_t value(const u64& v) {
    return uint64_t{v.high} << 32 | v.low;
}

struct reader {
    stress_figures f;
    uint64_t last_uptime = 0, last_ms = 0;
    uint32_t last_tick_ms = 0;
    bool started = false;

    void violation(const std::string& what) {
        if (f.violations++ == 0)
            f.first_violation = what;
    }

    // One call, timed on its own (the two clock reads around it included).
    template <typename Call> void timed(Call&& call) {
        const auto t0 = clock_type::now();
        call();
        f.add_query(static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(clock_type::now() - t0).count()));
    }

    void round() {
        time_stamp stamp;
        u64 ms, uptime;
        uint32_t tick_ms = 0;
        timed([&] { time_get(&stamp); });
        timed([&] { time_get_ms(&ms); });
        timed([&] { time_get_uptime_ms(&uptime); });
        timed([&] { timetick_get(); });
        timed([&] { tick_ms = timetick_get_ms(); });
        check(value(ms), value(uptime), tick_ms);
    }

    void check(uint64_t ms, uint64_t uptime, uint32_t tick_ms) {
        // The first sample has nothing to be compared with and only sets the baseline.
        if (started) {
            if (uptime < last_uptime)
                violation("uptime went back from " + std::to_string(last_uptime) + " to " +
                          std::to_string(uptime));
            // Differences modulo 2^32: the count wraps after about 49.7 days.
            if (static_cast<int32_t>(tick_ms - last_tick_ms) < 0)
                violation("timetick_get_ms went back from " + std::to_string(last_tick_ms) +
                          " to " + std::to_string(tick_ms));
            // The allowance is added on the left because ms - last_ms, being unsigned, would wrap
            // whenever the time went back.
            if (ms + 2 * kStressOffsetMs < last_ms)
                violation("the time went back by " + std::to_string(last_ms - ms) + " ms");
        }
        started = true;
        last_uptime = uptime;
        last_ms = ms;
        last_tick_ms = tick_ms;
    }
};

} // namespace

stress_figures stress_read(uint32_t seconds, uint32_t threads) {
    const auto end = clock_type::now() + std::chrono::seconds(seconds);
    std::vector<reader> readers(threads);
    std::vector<std::thread> pool;
    // The vector is sized beforehand and never grows, so the captured references stay valid. The
    // deadline is tested once per 64 rounds, so a thread can run slightly past it.
    for (reader& r : readers)
        pool.emplace_back([&r, end] {
            while (clock_type::now() < end)
                for (int i = 0; i < 64; ++i)
                    r.round();
        });
    stress_figures all;
    // Joining first makes the thread's last writes to its figures visible here.
    for (size_t i = 0; i < pool.size(); ++i) {
        pool[i].join();
        stress_add(all, readers[i].f);
    }
    return all;
}

} // namespace zel
