// How long a live count stands still when its clock server does not serve.
//
// Fifteen whole live handsets share a clock server in a directory of the
// benchmark's own. BM_clock_standstill/stopped stops the real server
// (SIGSTOP) for 2 s eight times, 1 s apart; BM_clock_standstill/stuck hands
// the boards to a server that registers them and never ticks
// (tests/clients/stuck_clockd.cpp) for 18 s; /serving is the same handsets
// for 10 s with nothing done to their server, the figure's floor.
//
// A reader reads every count at random moments 1 to 9 µs apart, the reads of
// all counts bracketed by two host-clock reads. A count that reads the same
// from one read to a later one, and another value at the next, stood still
// at least from the end of the first read that showed it to the start of the
// last, and at most from the start of the read before the first to the end
// of the one after the last. standstill_ms is the longest upper bound over
// all counts (standstill_lo_ms that one's lower bound), over_100ms how many
// standstills' upper bounds passed 100 ms.
#include "clock_farm.h"
#include "emu/clock/clock_server_link.h"
#include "emu/clock/sleep_clock_device.h"
#include "emu/plumbing/segment_map.h"
#include "thread_team.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <random>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kHandsets = 15;
constexpr int kStops = 8;
constexpr auto kStopFor = std::chrono::seconds(2);
constexpr auto kBetweenStops = std::chrono::seconds(1);
constexpr auto kStuckFor = std::chrono::seconds(18);
constexpr auto kServingFor = std::chrono::seconds(10);
constexpr uint64_t kLongNs = 100'000'000;

enum class server_fault { serving, stopped, stuck };

// One count's standstills: the value last read, with the bounds of the
// moment it was first read.
struct count_watch {
    const zel::sleep_clock_page* clock;
    uint32_t value = 0;
    uint64_t since_lo = 0, since_hi = 0;
};

struct standstill_figures {
    uint64_t longest_ns = 0, longest_lo_ns = 0;
    size_t over_long = 0;
    size_t reads = 0;
};

// Reads every count until `done` says stop.
standstill_figures watch_counts(const std::vector<const zel::sleep_clock_page*>& clocks,
                                const std::atomic<bool>& done) {
    standstill_figures f;
    std::vector<count_watch> watches;
    uint64_t prev_lo = zel::bench::mono_ns();
    for (const zel::sleep_clock_page* c : clocks)
        watches.push_back({c, c->count(), prev_lo, zel::bench::mono_ns()});
    std::minstd_rand rng(12345);
    const auto close_standstill = [&](count_watch& w, uint64_t lo, uint64_t hi) {
        const uint64_t upper = hi - w.since_lo;
        if (upper > kLongNs)
            ++f.over_long;
        if (upper > f.longest_ns) {
            f.longest_ns = upper;
            f.longest_lo_ns = lo > w.since_hi ? lo - w.since_hi : 0;
        }
    };
    while (!done.load(std::memory_order_relaxed)) {
        const uint64_t h0 = zel::bench::mono_ns();
        for (count_watch& w : watches) {
            const uint32_t c = w.clock->count();
            if (c == w.value)
                continue;
            const uint64_t h1 = zel::bench::mono_ns(); // within this read's bracket
            close_standstill(w, prev_lo, h1);
            w.value = c;
            w.since_lo = prev_lo;
            w.since_hi = h1;
        }
        ++f.reads;
        prev_lo = h0;
        const uint64_t next = zel::bench::mono_ns() + 1000 + rng() % 8000;
        while (zel::bench::mono_ns() < next) {
        }
    }
    const uint64_t end = zel::bench::mono_ns();
    for (count_watch& w : watches)
        close_standstill(w, prev_lo, end);
    return f;
}

// The stuck server, a child of this process that dies with it.
class stuck_server {
  public:
    explicit stuck_server(const std::string& dir) {
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            const std::string program = std::string(ZEL_BIN_DIR) + "/zel-stuck-clockd";
            const std::string period = std::to_string(zel::kDefaultUpdatePeriodUs);
            execl(program.c_str(), program.c_str(), dir.c_str(), period.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        const std::string socket =
            dir + "/" + zel::clock_server_file(zel::kDefaultUpdatePeriodUs, "sock");
        struct stat st;
        for (int i = 0; i < 500 && stat(socket.c_str(), &st) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~stuck_server() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    stuck_server(const stuck_server&) = delete;
    stuck_server& operator=(const stuck_server&) = delete;
    bool up() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
};

// Stops the real server of `dir` (only a process that is it) for kStopFor,
// kStops times, until `done`; it always runs again at the end.
void stop_server_repeatedly(const std::string& dir, const std::atomic<bool>& done) {
    for (int i = 0; i < kStops && !done.load(); ++i) {
        std::this_thread::sleep_for(kBetweenStops);
        const std::vector<pid_t> pids = zel::bench::clock_server_pids(dir);
        const pid_t server = pids.empty() ? 0 : pids.back();
        if (!zel::bench::clock_server_of(server, dir))
            continue;
        kill(server, SIGSTOP);
        std::this_thread::sleep_for(kStopFor);
        kill(server, SIGCONT);
    }
    std::this_thread::sleep_for(kBetweenStops);
}

void BM_clock_standstill(benchmark::State& state, server_fault fault) {
    const std::string top = zel::bench::make_temp_dir();
    zel::board_options options;
    options.clock_server = top + "/clocks";
    mkdir(options.clock_server.c_str(), 0700);
    std::unique_ptr<stuck_server> stuck;
    if (fault == server_fault::stuck)
        stuck = std::make_unique<stuck_server>(options.clock_server);
    std::vector<std::unique_ptr<zel::bench::booted_board>> boards;
    std::vector<zel::segment_mapping> mappings;
    std::vector<const zel::sleep_clock_page*> clocks;
    std::string error;
    for (int i = 0; i < kHandsets && error.empty(); ++i) {
        boards.push_back(std::make_unique<zel::bench::booted_board>(options, true));
        mappings.push_back(boards.back()->up() ? zel::segment_map(boards.back()->dir())
                                               : zel::segment_mapping{});
        if (!mappings.back().segment)
            error = "boot failed: " + boards.back()->error();
        else
            clocks.push_back(&mappings.back().segment->clock);
    }
    const uint64_t give_up = zel::bench::mono_ns() + 10'000'000'000;
    for (const auto& b : boards)
        while (error.empty() && !zel::bench::clock_served(*b) && zel::bench::mono_ns() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    standstill_figures f;
    if (error.empty())
        for (auto _ : state) {
            std::atomic<bool> done{false};
            std::thread fault_thread([&] {
                if (fault == server_fault::stopped)
                    stop_server_repeatedly(options.clock_server, done);
                else
                    std::this_thread::sleep_for(fault == server_fault::stuck ? kStuckFor
                                                                             : kServingFor);
                done.store(true);
            });
            f = watch_counts(clocks, done);
            fault_thread.join();
            state.SetIterationTime(1);
        }
    for (zel::segment_mapping& m : mappings)
        zel::segment_unmap(m);
    boards.clear();
    stuck.reset();
    std::this_thread::sleep_for(std::chrono::seconds(4)); // the idle server exits
    for (pid_t p : zel::bench::clock_server_pids(options.clock_server))
        if (zel::bench::clock_server_of(p, options.clock_server)) {
            kill(p, SIGCONT);
            kill(p, SIGKILL);
        }
    std::error_code ec;
    std::filesystem::remove_all(top, ec);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    state.counters["standstill_ms"] = static_cast<double>(f.longest_ns) / 1e6;
    state.counters["standstill_lo_ms"] = static_cast<double>(f.longest_lo_ns) / 1e6;
    state.counters["over_100ms"] = static_cast<double>(f.over_long);
    state.counters["reads"] = static_cast<double>(f.reads);
}
BENCHMARK_CAPTURE(BM_clock_standstill, serving, server_fault::serving)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_clock_standstill, stopped, server_fault::stopped)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_clock_standstill, stuck, server_fault::stuck)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
