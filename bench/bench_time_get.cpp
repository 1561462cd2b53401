// The time queries on a live handset, one thread, beside the host's
// real-time clock: each query takes the interrupt lock, copies the base
// pair and reads the counter, then does its stamp arithmetic unlocked; the
// peer is a vDSO call.
#include "bench_handset.h"
#include "zel_time.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

void BM_time_get(benchmark::State& state) {
    if (!zel::bench::attach_live_handset(state))
        return;
    time_stamp s;
    for (auto _ : state) {
        benchmark::DoNotOptimize(time_get(&s));
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_time_get);

void BM_time_get_ms(benchmark::State& state) {
    if (!zel::bench::attach_live_handset(state))
        return;
    u64 ms;
    for (auto _ : state) {
        time_get_ms(&ms);
        benchmark::DoNotOptimize(ms);
    }
}
BENCHMARK(BM_time_get_ms);

void BM_time_get_secs(benchmark::State& state) {
    if (!zel::bench::attach_live_handset(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(time_get_secs());
}
BENCHMARK(BM_time_get_secs);

void BM_time_get_uptime_ms(benchmark::State& state) {
    if (!zel::bench::attach_live_handset(state))
        return;
    u64 ms;
    for (auto _ : state) {
        time_get_uptime_ms(&ms);
        benchmark::DoNotOptimize(ms);
    }
}
BENCHMARK(BM_time_get_uptime_ms);

void BM_peer_clock_gettime_realtime(benchmark::State& state) {
    timespec ts;
    for (auto _ : state) {
        clock_gettime(CLOCK_REALTIME, &ts);
        benchmark::DoNotOptimize(ts);
    }
}
BENCHMARK(BM_peer_clock_gettime_realtime);

} // namespace
