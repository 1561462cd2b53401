// What the live sleep clock costs and how fresh its count is, per update
// period: a board is booted with --clock-update-us N, its process's CPU time
// is taken over a stretch of wall time (live mode: one wall second is one
// emulated second), then this process reads the published count against
// the host's monotonic clock many times.
//
// Staleness is how far the count is behind the host clock: the host time of
// a read minus the time the count names, against the freshest read seen
// (the count never runs ahead, and among many reads at random moments some
// fall just after a publication and on a tick's edge). It includes the tick
// itself: even a count published continuously is up to one tick (30.5 µs)
// behind, as a hardware counter is.
//
// Counters: cpu_pct (percent of one core), cpu_us_per_s (board CPU time per
// emulated second), stale_med_us, stale_p99_us, stale_p999_us, stale_max_us.
// BM_sleep_clock_manual is the board with no clock thread: the rest of the
// board's cost. BM_peer_sleep_loop is a bare thread that wakes on the same
// schedule: the part of the cost that sleeping and waking take by
// themselves. Each runs three times (the boards on a fresh board each time)
// for a median: one run on a shared machine is noisy.
#include "bench_handset.h"
#include "segment_map.h"
#include "thread_team.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <random>
#include <sys/prctl.h>
#include <thread>
#include <vector>

namespace {

constexpr double kNsPerTick = 1e9 / 32768.0;
constexpr double kSettleSeconds = 0.2;
constexpr double kCpuSeconds = 1.5;
constexpr double kSampleSeconds = 0.5;
constexpr double kPeerSeconds = 1.0;

// The board's CPU seconds per wall second, over `seconds` of wall time in
// which this process sleeps; negative when its CPU clock cannot be read.
double board_cpu_per_second(pid_t pid, double seconds) {
    clockid_t cpu_clock;
    if (clock_getcpuclockid(pid, &cpu_clock) != 0)
        return -1;
    timespec c0, c1;
    const uint64_t w0 = zel::bench::mono_ns();
    clock_gettime(cpu_clock, &c0);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    clock_gettime(cpu_clock, &c1);
    const uint64_t w1 = zel::bench::mono_ns();
    const double cpu_ns = (c1.tv_sec - c0.tv_sec) * 1e9 + (c1.tv_nsec - c0.tv_nsec);
    return cpu_ns / static_cast<double>(w1 - w0);
}

struct staleness {
    double median_us = 0, p99_us = 0, p999_us = 0, max_us = 0;
    size_t samples = 0;
};

double quantile(std::vector<double>& v, double q) {
    auto at = v.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), at, v.end());
    return *at;
}

// Reads at random moments 1 to 9 µs apart, so that the reads do not lock
// onto the board's update phase.
staleness sample_staleness(const zel::sleep_clock_page& clock, double seconds) {
    std::vector<double> lag_ns;
    lag_ns.reserve(static_cast<size_t>(seconds * 400'000));
    std::minstd_rand rng(12345);
    const uint64_t h0 = zel::bench::mono_ns();
    const uint32_t c0 = clock.count();
    const uint64_t end = h0 + static_cast<uint64_t>(seconds * 1e9);
    uint64_t next = h0;
    for (uint64_t h = h0; h < end; h = zel::bench::mono_ns()) {
        if (h < next)
            continue;
        const uint32_t c = clock.count();
        lag_ns.push_back(static_cast<double>(h - h0) - static_cast<uint32_t>(c - c0) * kNsPerTick);
        next = h + 1000 + rng() % 8000;
    }
    staleness s;
    if (lag_ns.empty())
        return s;
    const double freshest = *std::min_element(lag_ns.begin(), lag_ns.end());
    for (double& x : lag_ns)
        x = (x - freshest) / 1000.0;
    s.samples = lag_ns.size();
    s.max_us = *std::max_element(lag_ns.begin(), lag_ns.end());
    s.p999_us = quantile(lag_ns, 0.999);
    s.p99_us = quantile(lag_ns, 0.99);
    s.median_us = quantile(lag_ns, 0.5);
    return s;
}

void measure_board(benchmark::State& state, const zel::board_options& options) {
    zel::bench::booted_board board(options);
    if (!board.up()) {
        state.SkipWithError(("boot failed: " + board.error()).c_str());
        return;
    }
    zel::segment_mapping mapping = zel::segment_map(board.dir());
    if (!mapping.segment) {
        state.SkipWithError("cannot map the handset's segment");
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
    const bool live = options.mode == zel::clock_mode::live;
    double cpu = 0;
    staleness st;
    for (auto _ : state) {
        cpu = board_cpu_per_second(board.pid(), kCpuSeconds);
        if (live)
            st = sample_staleness(mapping.segment->clock, kSampleSeconds);
        state.SetIterationTime(kCpuSeconds + (live ? kSampleSeconds : 0));
    }
    zel::segment_unmap(mapping);
    if (cpu < 0) {
        state.SkipWithError("cannot read the board's CPU clock");
        return;
    }
    state.counters["cpu_pct"] = cpu * 100;
    state.counters["cpu_us_per_s"] = cpu * 1e6;
    if (live) {
        state.counters["stale_med_us"] = st.median_us;
        state.counters["stale_p99_us"] = st.p99_us;
        state.counters["stale_p999_us"] = st.p999_us;
        state.counters["stale_max_us"] = st.max_us;
        state.counters["samples"] = static_cast<double>(st.samples);
    }
}

void BM_sleep_clock_live(benchmark::State& state) {
    zel::board_options options;
    options.update_period_us = static_cast<uint32_t>(state.range(0));
    measure_board(state, options);
}
BENCHMARK(BM_sleep_clock_live)
    ->ArgName("update_us")
    ->Arg(50)
    ->Arg(100)
    ->Arg(150)
    ->Arg(200)
    ->Arg(210) // the board's default
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The clock thread's peer: a thread that sleeps to the same absolute
// deadlines with the same timer slack and does nothing else. Its CPU time is
// what waking up once a period costs by itself.
void BM_peer_sleep_loop(benchmark::State& state) {
    const long period_ns = static_cast<long>(state.range(0)) * 1000;
    double cpu = 0;
    for (auto _ : state) {
        std::thread sleeper([&] {
            prctl(PR_SET_TIMERSLACK, 1UL);
            timespec c0, c1, next;
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
            const uint64_t w0 = zel::bench::mono_ns();
            const uint64_t end = w0 + static_cast<uint64_t>(kPeerSeconds * 1e9);
            clock_gettime(CLOCK_MONOTONIC, &next);
            while (zel::bench::mono_ns() < end) {
                next.tv_nsec += period_ns;
                while (next.tv_nsec >= 1'000'000'000) {
                    next.tv_nsec -= 1'000'000'000;
                    ++next.tv_sec;
                }
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            }
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
            const double cpu_ns = (c1.tv_sec - c0.tv_sec) * 1e9 + (c1.tv_nsec - c0.tv_nsec);
            cpu = cpu_ns / static_cast<double>(zel::bench::mono_ns() - w0);
        });
        sleeper.join();
        state.SetIterationTime(kPeerSeconds);
    }
    state.counters["cpu_pct"] = cpu * 100;
    state.counters["cpu_us_per_s"] = cpu * 1e6;
}
BENCHMARK(BM_peer_sleep_loop)
    ->ArgName("update_us")
    ->Arg(100)
    ->Arg(200)
    ->Arg(210)
    ->Arg(250)
    ->Arg(500)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_sleep_clock_manual(benchmark::State& state) {
    zel::board_options options;
    options.mode = zel::clock_mode::manual;
    measure_board(state, options);
}
BENCHMARK(BM_sleep_clock_manual)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
