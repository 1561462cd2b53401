// The stamp operations, each beside the same arithmetic on the compiler's
// native 64-bit integers: the price of building it from 32-bit words.
#include "timeval/timeval.h"

#include <benchmark/benchmark.h>

namespace {

// 2024-06-01 12:34:56 and 123 periods and 12,345 fine units.
constexpr uint64_t kStamp = 0x01050242CE7B3039ull;

// Each round adds to the stamp the round before left, so a call depends on the last one's result
// and the rounds cannot overlap freely.
void BM_time_stamp_add_ticks(benchmark::State& state) {
    time_stamp s{static_cast<uint32_t>(kStamp), static_cast<uint32_t>(kStamp >> 32)};
    uint32_t ticks = 1;
    for (auto _ : state) {
        time_stamp_add_ticks(&s, ticks);
        // Unsigned wrap-around is defined, so the count may run past 32 bits; it goes 1, 10, 37
        // and on, the same series as in the native loop.
        ticks = ticks * 3u + 7u;
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_time_stamp_add_ticks);

void BM_native_add_ticks(benchmark::State& state) {
    uint64_t s = kStamp;
    uint32_t ticks = 1;
    for (auto _ : state) {
        // Widened before the multiply, because a large tick count times 1200 does not fit in 32
        // bits.
        uint64_t fine = uint64_t{ticks} * 1200u + (s & 0xFFFFu);
        // A period holds 49152 fine units: from 12,345, adding 1, 10 and 37 ticks gives 13,545,
        // then 25,545, then 69,945, which carries one period and leaves 20,793.
        s = (s & ~uint64_t{0xFFFF}) + ((fine / 49152u) << 16) + fine % 49152u;
        ticks = ticks * 3u + 7u;
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_native_add_ticks);

void BM_time_stamp_to_ms(benchmark::State& state) {
    uint64_t raw = kStamp;
    for (auto _ : state) {
        // Rebuilt from raw each round, so no call is handed what the previous one left in the
        // stamp.
        time_stamp s{static_cast<uint32_t>(raw), static_cast<uint32_t>(raw >> 32)};
        time_stamp_to_ms(&s);
        benchmark::DoNotOptimize(s);
        raw += 0x12345;
    }
}
BENCHMARK(BM_time_stamp_to_ms);

void BM_native_to_ms(benchmark::State& state) {
    uint64_t raw = kStamp;
    for (auto _ : state) {
        // Works in quarter milliseconds, five to a period, and the 2 rounds to nearest: 3 periods
        // and 12,345 fine units give (15 + 1 + 2) >> 2 = 4 ms.
        benchmark::DoNotOptimize(((raw >> 16) * 5u + (raw & 0xFFFFu) / 9831u + 2u) >> 2);
        raw += 0x12345;
    }
}
BENCHMARK(BM_native_to_ms);

void BM_time_stamp_to_secs(benchmark::State& state) {
    uint64_t raw = kStamp;
    for (auto _ : state) {
        time_stamp s{static_cast<uint32_t>(raw), static_cast<uint32_t>(raw >> 32)};
        benchmark::DoNotOptimize(time_stamp_to_secs(&s));
        raw += 0x12345;
    }
}
BENCHMARK(BM_time_stamp_to_secs);

void BM_native_to_secs(benchmark::State& state) {
    uint64_t raw = kStamp;
    for (auto _ : state) {
        benchmark::DoNotOptimize(static_cast<uint32_t>(raw / STAMP_ONE_SECOND));
        raw += 0x12345;
    }
}
BENCHMARK(BM_native_to_secs);

} // namespace
