/*
 * Queries the time from several threads at once and counts answers that go backwards. Each thread
 * has its own reader, which compares a round with its own previous one, so the readers need no
 * lock; their figures are merged after the threads are joined. The figures can also be written as
 * one line of text and parsed back.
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

uint64_t value(const u64& v) { return uint64_t{v.high} << 32 | v.low; }

struct reader {
    stress_figures f;
    uint64_t last_uptime = 0, last_ms = 0;
    uint32_t last_tick_ms = 0;
    bool started = false;

    // Every violation is counted, but only the first one's text is kept.
    void violation(const std::string& what) {
        if (f.violations++ == 0)
            f.first_violation = what;
    }

    void round() {
        const auto t0 = clock_type::now();
        time_stamp stamp;
        time_get(&stamp);
        u64 ms, uptime;
        time_get_ms(&ms);
        time_get_uptime_ms(&uptime);
        timetick_get();
        const uint32_t tick_ms = timetick_get_ms();
        const uint64_t ns = static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(clock_type::now() - t0).count());
        f.queries += 5;
        // The round's mean per query, not the slowest single call: a round of 5000 ns counts as
        // 1000.
        if (ns / 5 > f.longest_ns)
            f.longest_ns = ns / 5;
        check(value(ms), value(uptime), tick_ms);
    }

    // The first round has nothing to compare with and only stores its values.
    void check(uint64_t ms, uint64_t uptime, uint32_t tick_ms) {
        if (started) {
            if (uptime < last_uptime)
                violation("uptime went back from " + std::to_string(last_uptime) + " to " +
                          std::to_string(uptime));
            // Differences modulo 2^32: the count wraps after about 49.7 days.
            if (static_cast<int32_t>(tick_ms - last_tick_ms) < 0)
                violation("timetick_get_ms went back from " + std::to_string(last_tick_ms) +
                          " to " + std::to_string(tick_ms));
            // The driven offset swings between plus and minus kStressOffsetMs, so a step back of
            // twice that is allowed. Adding on the left avoids an unsigned underflow when last_ms
            // is small.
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
    // Sized before any thread starts and not resized after, so the references the threads hold
    // stay valid.
    std::vector<reader> readers(threads);
    std::vector<std::thread> pool;
    for (reader& r : readers)
        pool.emplace_back([&r, end] {
            while (clock_type::now() < end)
                for (int i = 0; i < 64; ++i)
                    r.round();
        });
    stress_figures all;
    for (size_t i = 0; i < pool.size(); ++i) {
        // Joined first, so that the thread no longer writes the figures read next.
        pool[i].join();
        stress_add(all, readers[i].f);
    }
    return all;
}

void stress_add(stress_figures& all, const stress_figures& f) {
    all.queries += f.queries;
    all.longest_ns = std::max(all.longest_ns, f.longest_ns);
    // Must come before the counts are added, as it asks whether `all` had a violation before this
    // one.
    if (all.violations == 0)
        all.first_violation = f.first_violation;
    all.violations += f.violations;
}

std::string stress_figures_line(const stress_figures& f) {
    return std::to_string(f.queries) + " " + std::to_string(f.longest_ns) + " " +
           std::to_string(f.violations) + " " + f.first_violation;
}

bool stress_figures_parse(const std::string& line, stress_figures& f) {
    size_t a = 0, b = 0;
    try {
        f.queries = std::stoull(line, &a);
        // stoull skips the leading space and counts it in `b`, so adding `b` keeps `a` an offset
        // into the whole line. For "10 200 1 text", `a` goes 2, 6, 8, and the text starts at 9.
        f.longest_ns = std::stoull(line.substr(a), &b);
        a += b;
        f.violations = std::stoull(line.substr(a), &b);
        a += b;
    } catch (...) {
        // stoull throws when there are no digits or the number is too large; `f` may by then be
        // partly filled.
        return false;
    }
    f.first_violation = a < line.size() ? line.substr(a + 1) : "";
    return true;
}

} // namespace zel
