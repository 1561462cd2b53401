// The floors of the single calls (floor/floor.h) on the live handset's
// counter, beside the library's calls in bench_time_get.cpp and
// bench_tick.cpp: what the design itself costs on this host, so that each
// call's figure is read against its floor as well as against its peer.
#include "bench_handset.h"
#include "floor/floor.h"
#include "tick/tick.h"

#include <benchmark/benchmark.h>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool attach_floor(benchmark::State& state) {
    if (!zel::bench::attach_live_handset(state))
        return false;
    if (floor_attach(reinterpret_cast<const volatile uint32_t*>(tick_page + TICK_COUNT_REG),
                     static_cast<uint32_t>(syscall(SYS_gettid))))
        return true;
    state.SkipWithError("cannot map the floors' record");
    return false;
}

template <typename F> void run_floor(benchmark::State& state, F call) {
    if (!attach_floor(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(call());
}

void BM_floor_time_get_exchange(benchmark::State& state) {
    run_floor(state, floor_time_get_exchange);
}
BENCHMARK(BM_floor_time_get_exchange);

void BM_floor_time_get_store(benchmark::State& state) {
    run_floor(state, floor_time_get_store);
}
BENCHMARK(BM_floor_time_get_store);

void BM_floor_time_get_ms_exchange(benchmark::State& state) {
    run_floor(state, floor_time_get_ms_exchange);
}
BENCHMARK(BM_floor_time_get_ms_exchange);

void BM_floor_time_get_secs_exchange(benchmark::State& state) {
    run_floor(state, floor_time_get_secs_exchange);
}
BENCHMARK(BM_floor_time_get_secs_exchange);

void BM_floor_time_get_uptime_ms_exchange(benchmark::State& state) {
    run_floor(state, floor_time_get_uptime_ms_exchange);
}
BENCHMARK(BM_floor_time_get_uptime_ms_exchange);

void BM_floor_timetick_exchange(benchmark::State& state) {
    run_floor(state, floor_timetick_exchange);
}
BENCHMARK(BM_floor_timetick_exchange);

void BM_floor_timetick_store(benchmark::State& state) {
    run_floor(state, floor_timetick_store);
}
BENCHMARK(BM_floor_timetick_store);

void BM_floor_locked_instruction(benchmark::State& state) {
    run_floor(state, floor_locked_instruction);
}
BENCHMARK(BM_floor_locked_instruction);

} // namespace
