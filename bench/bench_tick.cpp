// The counter reads on a live handset beside the host's monotonic clock:
// a read is loads from the mapped clock page (timetick_get adds the
// interrupt lock), the peer a vDSO call.
#include "bench_handset.h"
#include "zel_time.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

void BM_timetick_get(benchmark::State& state) {
    if (!zel::bench::attach_live_handset(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(timetick_get());
}
BENCHMARK(BM_timetick_get);

void BM_timetick_get_safe(benchmark::State& state) {
    if (!zel::bench::attach_live_handset(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(timetick_get_safe());
}
BENCHMARK(BM_timetick_get_safe);

void BM_peer_clock_gettime_monotonic(benchmark::State& state) {
    timespec ts;
    for (auto _ : state) {
        clock_gettime(CLOCK_MONOTONIC, &ts);
        benchmark::DoNotOptimize(ts);
    }
}
BENCHMARK(BM_peer_clock_gettime_monotonic);

} // namespace
