// What the live sleep clock costs and how fresh its count is.
//
// BM_sleep_clock_live/update_us:N: one board ticking its own clock
// (--clock-server off) with update period N. BM_sleep_clock_farm/handsets:N:
// N whole live handsets of the default period, ticked by one clock server
// of their own (a server directory of the benchmark's); the CPU is that of
// every process of theirs (board and device manager) and the server's, and
// beside it (peer_cpu_pct) that of a bare sleep loop of the same period
// running in the same window, with their ratio (cpu_ratio, from the CPU
// clocks). BM_sleep_clock_manual: a board with no clock thread, the rest of
// a board's cost.
//
// CPU: the boards' (and the server's) user + system time from
// /proc/PID/stat over kCpuSeconds of wall time (cpu_pct, percent of one
// core), and the same from the processes' CPU clocks to the nanosecond
// (cpu_clock_pct), since /proc counts in 10 ms steps.
//
// Lag: how far a count is behind the host's monotonic clock, over
// kSampleSeconds of reads at random moments 1 to 9 µs apart (a random board
// each time), each read bracketed by two host-clock reads. The count names
// a host moment up to an unknown constant per board; taking the freshest
// read's lower bound (the bracket's start) as no lag, a read's lag is at
// most its bracket's end minus the moment its count names: an upper bound,
// which includes up to one tick (30.5 µs) that any 32,768 Hz count is
// behind. The figures are per board; the table gives the worst board's.
// The CPU time is taken over the first kCpuSeconds of the reads: the reader
// is this process, not a board.
//
// BM_peer_sleep_loop is a bare thread that wakes on the same schedule: the
// part of the cost that sleeping and waking take by themselves.
#include "bench_handset.h"
#include "clock_farm.h"
#include "emu/clock/clock_server_link.h"
#include "emu/clock/sleep_clock_device.h"
#include "emu/plumbing/segment_map.h"
#include "thread_team.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kNsPerTick = 1e9 / 32768.0;
constexpr double kSettleSeconds = 0.3;
constexpr double kCpuSeconds = 10.0;
constexpr double kSampleSeconds = 30.0;
constexpr double kPeerSeconds = 1.0;

// A process's user + system time: from /proc/PID/stat in clock ticks, and
// from its CPU clock in nanoseconds; negative when it cannot be read.
struct cpu_reading {
    double stat_s = -1, clock_s = -1;
};

cpu_reading cpu_of(pid_t pid) {
    cpu_reading r;
    if (FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
        char buf[1024];
        const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        buf[n] = 0;
        // Fields after the command's closing parenthesis: state is 3rd,
        // utime the 14th and stime the 15th of the line.
        if (const char* p = std::strrchr(buf, ')')) {
            unsigned long utime = 0, stime = 0;
            if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                            &stime) == 2)
                r.stat_s =
                    static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
    }
    clockid_t cpu_clock;
    timespec ts;
    if (clock_getcpuclockid(pid, &cpu_clock) == 0 && clock_gettime(cpu_clock, &ts) == 0)
        r.clock_s = static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    return r;
}

// The CPU of a set of processes over a stretch of wall time.
class cpu_meter {
  public:
    explicit cpu_meter(std::vector<pid_t> pids) : pids_(std::move(pids)) {
        for (pid_t p : pids_)
            start_.push_back(cpu_of(p));
        w0_ = zel::bench::mono_ns();
    }
    // Percent of one core from /proc/PID/stat and from the CPU clocks;
    // negative when a process could not be read.
    std::pair<double, double> percent() const {
        const double wall = static_cast<double>(zel::bench::mono_ns() - w0_) * 1e-9;
        double stat = 0, clock = 0;
        for (size_t i = 0; i < pids_.size(); ++i) {
            const cpu_reading now = cpu_of(pids_[i]);
            if (now.stat_s < 0 || start_[i].stat_s < 0 || now.clock_s < 0 || start_[i].clock_s < 0)
                return {-1, -1};
            stat += now.stat_s - start_[i].stat_s;
            clock += now.clock_s - start_[i].clock_s;
        }
        return {stat / wall * 100, clock / wall * 100};
    }

  private:
    std::vector<pid_t> pids_;
    std::vector<cpu_reading> start_;
    uint64_t w0_ = 0;
};

// A thread of its own that sleeps to absolute deadlines `period_ns` apart
// for `seconds`, with the clock thread's timer slack, and does nothing
// else: its CPU time over the wall time, the share of one core that waking
// up once a period costs by itself.
double sleep_loop_cpu(long period_ns, double seconds) {
    double cpu = 0;
    std::thread sleeper([&] {
        prctl(PR_SET_TIMERSLACK, 1UL);
        timespec c0, c1, next;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
        const uint64_t w0 = zel::bench::mono_ns();
        const uint64_t end = w0 + static_cast<uint64_t>(seconds * 1e9);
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
    return cpu;
}

struct lag_figures {
    double median_us = 0, p99_us = 0, p999_us = 0, max_us = 0;
    size_t samples = 0;
};

double quantile(std::vector<double>& v, double q) {
    auto at = v.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), at, v.end());
    return *at;
}

// One board's reads: the bracket's start and end, and the ticks since the
// board's first read.
struct board_reads {
    const zel::sleep_clock_page* clock;
    uint32_t first_count = 0;
    std::vector<double> lo_ns, hi_ns;
};

lag_figures figures_of(board_reads& b) {
    lag_figures f;
    if (b.lo_ns.empty())
        return f;
    const double freshest = *std::min_element(b.lo_ns.begin(), b.lo_ns.end());
    std::vector<double> lag_us(b.hi_ns.size());
    for (size_t i = 0; i < lag_us.size(); ++i)
        lag_us[i] = (b.hi_ns[i] - freshest) / 1000.0;
    f.samples = lag_us.size();
    f.max_us = *std::max_element(lag_us.begin(), lag_us.end());
    f.p999_us = quantile(lag_us, 0.999);
    f.p99_us = quantile(lag_us, 0.99);
    f.median_us = quantile(lag_us, 0.5);
    return f;
}

// Reads the boards' counts at random moments for `seconds`, calling
// `at_cpu_end` once kCpuSeconds have gone by; the worst board's figures.
template <typename F>
lag_figures sample_lag(const std::vector<const zel::sleep_clock_page*>& clocks, double seconds,
                       F&& at_cpu_end) {
    std::vector<board_reads> boards;
    for (const zel::sleep_clock_page* c : clocks)
        boards.push_back({c, c->count(), {}, {}});
    for (board_reads& b : boards) {
        b.lo_ns.reserve(
            static_cast<size_t>(seconds * 200'000 / static_cast<double>(clocks.size())));
        b.hi_ns.reserve(b.lo_ns.capacity());
    }
    std::minstd_rand rng(12345);
    const uint64_t start = zel::bench::mono_ns();
    const uint64_t cpu_end = start + static_cast<uint64_t>(kCpuSeconds * 1e9);
    const uint64_t end = start + static_cast<uint64_t>(seconds * 1e9);
    bool cpu_taken = false;
    uint64_t next = start;
    for (uint64_t h = start; h < end; h = zel::bench::mono_ns()) {
        if (!cpu_taken && h >= cpu_end) {
            at_cpu_end();
            cpu_taken = true;
        }
        if (h < next)
            continue;
        board_reads& b = boards[rng() % boards.size()];
        const uint64_t h0 = zel::bench::mono_ns();
        const uint32_t c = b.clock->count();
        const uint64_t h1 = zel::bench::mono_ns();
        const double named = static_cast<uint32_t>(c - b.first_count) * kNsPerTick;
        b.lo_ns.push_back(static_cast<double>(h0 - start) - named);
        b.hi_ns.push_back(static_cast<double>(h1 - start) - named);
        next = h1 + 1000 + rng() % 8000;
    }
    if (!cpu_taken)
        at_cpu_end();
    lag_figures worst;
    for (board_reads& b : boards) {
        const lag_figures f = figures_of(b);
        worst.samples += f.samples;
        worst.median_us = std::max(worst.median_us, f.median_us);
        worst.p99_us = std::max(worst.p99_us, f.p99_us);
        worst.p999_us = std::max(worst.p999_us, f.p999_us);
        worst.max_us = std::max(worst.max_us, f.max_us);
    }
    return worst;
}

void report(benchmark::State& state, std::pair<double, double> cpu, const lag_figures* lag) {
    state.counters["cpu_pct"] = cpu.first;
    state.counters["cpu_clock_pct"] = cpu.second;
    state.counters["cpu_us_per_s"] = cpu.second * 1e4;
    if (lag) {
        state.counters["stale_med_us"] = lag->median_us;
        state.counters["stale_p99_us"] = lag->p99_us;
        state.counters["stale_p999_us"] = lag->p999_us;
        state.counters["stale_max_us"] = lag->max_us;
        state.counters["samples"] = static_cast<double>(lag->samples);
    }
}

// What a measurement of boards takes besides them: whole handsets (with
// their device managers' start-up done, and every process of theirs
// measured), more processes to measure (looked up once the boards are up),
// what a board must show before the measurement starts, and whether the
// bare sleep loop runs beside the boards during the CPU window.
struct measure_extras {
    bool whole = false;
    std::function<std::vector<pid_t>()> more_pids;
    std::function<bool(const zel::bench::booted_board&)> ready;
    bool peer_in_window = false;
};

// Boots `count` boards with `options`, lets them settle, and measures them
// as the file's comment says.
void measure_boards(benchmark::State& state, const zel::board_options& options, int count,
                    const measure_extras& extras = {}) {
    std::vector<std::unique_ptr<zel::bench::booted_board>> boards;
    std::vector<zel::segment_mapping> mappings;
    std::vector<pid_t> pids;
    std::vector<const zel::sleep_clock_page*> clocks;
    const auto undo = [&] {
        for (zel::segment_mapping& m : mappings)
            zel::segment_unmap(m);
    };
    for (int i = 0; i < count; ++i) {
        boards.push_back(std::make_unique<zel::bench::booted_board>(options, extras.whole));
        if (!boards.back()->up()) {
            undo();
            state.SkipWithError(("boot failed: " + boards.back()->error()).c_str());
            return;
        }
        mappings.push_back(zel::segment_map(boards.back()->dir()));
        if (!mappings.back().segment) {
            undo();
            state.SkipWithError("cannot map a handset's segment");
            return;
        }
        clocks.push_back(&mappings.back().segment->clock);
    }
    const uint64_t give_up = zel::bench::mono_ns() + 10'000'000'000;
    for (const auto& b : boards)
        while (extras.ready && !extras.ready(*b) && zel::bench::mono_ns() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
    for (const auto& b : boards)
        for (pid_t p : extras.whole ? zel::bench::handset_pids(*b) : std::vector<pid_t>{b->pid()})
            pids.push_back(p);
    if (extras.more_pids)
        for (pid_t p : extras.more_pids())
            pids.push_back(p);
    const bool live = options.mode == zel::clock_mode::live;
    std::pair<double, double> cpu{-1, -1};
    double peer_cpu = -1;
    const long period_ns =
        long{options.update_period_us ? options.update_period_us : zel::kDefaultUpdatePeriodUs} *
        1000;
    lag_figures lag;
    for (auto _ : state) {
        std::thread peer;
        if (extras.peer_in_window)
            peer = std::thread([&] { peer_cpu = sleep_loop_cpu(period_ns, kCpuSeconds); });
        cpu_meter meter(pids);
        if (live) {
            lag = sample_lag(clocks, kSampleSeconds, [&] { cpu = meter.percent(); });
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double>(kCpuSeconds));
            cpu = meter.percent();
        }
        if (peer.joinable())
            peer.join();
        state.SetIterationTime(live ? kSampleSeconds : kCpuSeconds);
    }
    undo();
    if (cpu.first < 0) {
        state.SkipWithError("cannot read the boards' CPU time");
        return;
    }
    report(state, cpu, live ? &lag : nullptr);
    if (peer_cpu > 0) {
        state.counters["peer_cpu_pct"] = peer_cpu * 100;
        state.counters["cpu_ratio"] = cpu.second / (peer_cpu * 100);
    }
}

void BM_sleep_clock_live(benchmark::State& state) {
    zel::board_options options;
    options.update_period_us = static_cast<uint32_t>(state.range(0));
    options.clock_server = zel::kClockServerOff;
    measure_boards(state, options, 1);
}
BENCHMARK(BM_sleep_clock_live)
    ->ArgName("update_us")
    ->Arg(100)
    ->Arg(210) // the board's default
    ->Arg(500)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_sleep_clock_farm(benchmark::State& state) {
    const std::string servers = zel::bench::make_temp_dir();
    zel::board_options options;
    options.clock_server = servers + "/clocks";
    measure_extras extras;
    extras.whole = true;
    extras.more_pids = [&] {
        std::vector<pid_t> p = zel::bench::clock_server_pids(options.clock_server);
        if (p.size() != 1)
            state.SkipWithError("not one clock server for the farm");
        return p;
    };
    extras.ready = zel::bench::clock_served;
    extras.peer_in_window = true;
    measure_boards(state, options, static_cast<int>(state.range(0)), extras);
    std::this_thread::sleep_for(std::chrono::seconds(4)); // the idle server exits
    std::error_code ec;
    std::filesystem::remove_all(servers, ec);
}
BENCHMARK(BM_sleep_clock_farm)
    ->ArgName("handsets")
    ->Arg(20)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The clock thread's peer: a thread that sleeps to the same absolute
// deadlines with the same timer slack and does nothing else. Its CPU time is
// what waking up once a period costs by itself.
void BM_peer_sleep_loop(benchmark::State& state) {
    const long period_ns = static_cast<long>(state.range(0)) * 1000;
    double cpu = 0;
    for (auto _ : state) {
        cpu = sleep_loop_cpu(period_ns, kPeerSeconds);
        state.SetIterationTime(kPeerSeconds);
    }
    state.counters["cpu_pct"] = cpu * 100;
    state.counters["cpu_us_per_s"] = cpu * 1e6;
}
BENCHMARK(BM_peer_sleep_loop)
    ->ArgName("update_us")
    ->Arg(100)
    ->Arg(210)
    ->Arg(500)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_sleep_clock_manual(benchmark::State& state) {
    zel::board_options options;
    options.mode = zel::clock_mode::manual;
    measure_boards(state, options, 1);
}
BENCHMARK(BM_sleep_clock_manual)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
