// Contended benchmarks: n threads run the same loop at once, and the figure
// is the wall time from their common start to the last one's finish divided
// by all their calls together (aggregate time per call). Google Benchmark's
// own Threads() averages each thread's time instead, which flatters a lock
// that lets one thread run ahead while the others wait.
#ifndef ZEL_BENCH_THREAD_TEAM_H
#define ZEL_BENCH_THREAD_TEAM_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <thread>
#include <vector>

namespace zel::bench {

inline uint64_t mono_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ts.tv_nsec);
}

// Starts n threads, releases them together once all are running, and runs
// body(calls) on each; returns the nanoseconds from the release to the last
// finish. Thread start and join are outside the time.
template <class Body> uint64_t run_team(int n, int64_t calls, const Body& body) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<uint64_t> last_finish{0};
    std::vector<std::thread> team;
    for (int i = 0; i < n; ++i)
        team.emplace_back([&] {
            ready.fetch_add(1);
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
            body(calls);
            const uint64_t end = mono_ns();
            uint64_t seen = last_finish.load();
            while (seen < end && !last_finish.compare_exchange_weak(seen, end)) {
            }
        });
    while (ready.load() < n)
        std::this_thread::yield();
    const uint64_t start = mono_ns();
    go.store(true, std::memory_order_release);
    for (std::thread& t : team)
        t.join();
    return last_finish.load() - start;
}

// The benchmark loop of a team of state.range(0) threads; register it with
// UseManualTime() so that the reported time is the team's wall time.
template <class Body> void run_team_batches(benchmark::State& state, const Body& body) {
    const int n = static_cast<int>(state.range(0));
    const int64_t calls = std::max<int64_t>(1, state.max_iterations / n);
    while (state.KeepRunningBatch(calls * n))
        state.SetIterationTime(static_cast<double>(run_team(n, calls, body)) * 1e-9);
}

} // namespace zel::bench

#endif
