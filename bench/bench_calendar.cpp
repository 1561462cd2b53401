// The calendar calls beside glibc's gmtime_r and timegm on the same
// instants, one instant a step, so neither side is measured on one cached
// value. Unix time is the seconds count plus 315,964,800 (1970-01-01 to
// 1980-01-06).
//
// The instants are drawn once over the whole range (1980 to 2116), from a
// fixed seed, so that every run converts the same ones in the same order;
// there are 65,536 of them because a shorter cycle is learnt by the
// processor's branch predictor: with 4,096 instants a step apart, as these
// benchmarks had, the outcomes of the date's branches of a call repeated
// every 4,096 calls, and whether the predictor came to know them all
// differed from one run of the binary to the next, halving or doubling a
// figure between runs. Each loop holds the array's address in a register:
// reading it from the vector at every call put a load beside the record's
// stores that some layouts of the stack made wait for them.
#include "zel_time.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kUnixAtEpoch = 315964800u;
constexpr size_t kInstants = 65536; // a power of two: the loops mask the index

const std::vector<uint32_t>& instants() {
    static const std::vector<uint32_t> v = [] {
        std::vector<uint32_t> out(kInstants);
        std::mt19937 draw(19800106u); // the same sequence on every run and host
        for (auto& x : out)
            x = static_cast<uint32_t>(draw());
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
    const uint32_t* const in = instants().data();
    size_t i = 0;
    jul_date d;
    for (auto _ : state) {
        time_jul_from_secs(in[i++ & (kInstants - 1)], &d);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_time_jul_from_secs);

void BM_gmtime_r(benchmark::State& state) {
    const uint32_t* const in = instants().data();
    size_t i = 0;
    std::tm tm;
    for (auto _ : state) {
        std::time_t t = static_cast<std::time_t>(in[i++ & (kInstants - 1)]) + kUnixAtEpoch;
        gmtime_r(&t, &tm);
        benchmark::DoNotOptimize(tm);
    }
}
BENCHMARK(BM_gmtime_r);

void BM_time_jul_to_secs(benchmark::State& state) {
    const jul_date* const in = dates().data();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(time_jul_to_secs(&in[i++ & (kInstants - 1)]));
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
    const std::tm* const each = in.data();
    size_t i = 0;
    for (auto _ : state) {
        std::tm tm = each[i++ & (kInstants - 1)];
        benchmark::DoNotOptimize(timegm(&tm));
    }
}
BENCHMARK(BM_timegm);

} // namespace
