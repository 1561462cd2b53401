// The calendar calls beside glibc's gmtime_r and timegm on the same
// instants, one instant a step, so neither side is measured on one cached
// value. Unix time is the seconds count plus 315,964,800 (1970-01-01 to
// 1980-01-06).
#include "zel_time.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

namespace {

constexpr uint32_t kUnixAtEpoch = 315964800u;

// 4,096 instants spread over 1980 to 2116 with odd strides, so that every
// month, year of the cycle and time of day occurs.
const std::vector<uint32_t>& instants() {
    static const std::vector<uint32_t> v = [] {
        std::vector<uint32_t> out(4096);
        uint32_t s = 12345;
        for (auto& x : out) {
            x = s;
            s += 1048573u; // about 12 days, prime
        }
        return out;
    }();
    return v;
}

const std::vector<jul_date>& dates() {
    static const std::vector<jul_date> v = [] {
        std::vector<jul_date> out;
        for (uint32_t s : instants()) {
            jul_date d;
            time_jul_from_secs(s, &d);
            out.push_back(d);
        }
        return out;
    }();
    return v;
}

void BM_time_jul_from_secs(benchmark::State& state) {
    const auto& in = instants();
    size_t i = 0;
    jul_date d;
    for (auto _ : state) {
        time_jul_from_secs(in[i++ & 4095], &d);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_time_jul_from_secs);

void BM_gmtime_r(benchmark::State& state) {
    const auto& in = instants();
    size_t i = 0;
    std::tm tm;
    for (auto _ : state) {
        std::time_t t = static_cast<std::time_t>(in[i++ & 4095]) + kUnixAtEpoch;
        gmtime_r(&t, &tm);
        benchmark::DoNotOptimize(tm);
    }
}
BENCHMARK(BM_gmtime_r);

void BM_time_jul_to_secs(benchmark::State& state) {
    const auto& in = dates();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(time_jul_to_secs(&in[i++ & 4095]));
}
BENCHMARK(BM_time_jul_to_secs);

// timegm normalises the record it is given, so each call gets a fresh copy.
void BM_timegm(benchmark::State& state) {
    std::vector<std::tm> in;
    for (uint32_t s : instants()) {
        std::time_t t = static_cast<std::time_t>(s) + kUnixAtEpoch;
        std::tm tm;
        gmtime_r(&t, &tm);
        in.push_back(tm);
    }
    size_t i = 0;
    for (auto _ : state) {
        std::tm tm = in[i++ & 4095];
        benchmark::DoNotOptimize(timegm(&tm));
    }
}
BENCHMARK(BM_timegm);

} // namespace
