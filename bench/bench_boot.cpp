// Booting a handset, timed from the call to the moment it is of use: each
// repetition boots a fresh handset in a directory of its own (live clock,
// default modem) and halts it afterwards, outside the time. Ten
// repetitions, one boot each; bench/compare reports their median.
//
// - BM_boot_board: the board alone, until it answers (the sleep clock runs
//   and the segment is up).
// - BM_boot_to_first_bases: the whole handset (board, hive, device manager
//   with the driver's start-up and handshake) until the first bases notice
//   reaches the kernel's journal, which the library sends when the modem's
//   first base pair is installed.
// - BM_boot_again_to_first_bases: the same in a directory booted and halted
//   once before, outside the time, as a user boots their handset day after
//   day: the hive is there to be checked and the modules are in.
#include "bench_handset.h"
#include "emu/boot/handset_boot.h"
#include "emu/plumbing/segment_map.h"
#include "emu/view/notice_journal_view.h"
#include "thread_team.h"
#include "tod/tod.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

constexpr uint64_t kBasesWaitNs = 5'000'000'000; // give up on the first bases after 5 s

bool is_bases_notice(const zel::notice_entry& e) {
    return e.size == sizeof(time_notice_bases_record) && e.words[0] == TIME_NOTICE_BASES;
}

// Polls the handset's notice journal for a bases notice, every 100 µs (the
// resolution of the figure) until `deadline`.
bool wait_first_bases(const std::string& dir, uint64_t deadline, std::string& error) {
    zel::segment_mapping m = zel::segment_map(dir, &error);
    if (!m.segment)
        return false;
    const auto& journal = *reinterpret_cast<const zel::notice_journal*>(m.segment->journal);
    bool seen = false;
    for (uint64_t from = 0; !seen && zel::bench::mono_ns() < deadline;) {
        const zel::journal_view v = zel::journal_read(journal, from);
        for (const zel::notice_entry& e : v.entries)
            seen = seen || is_bases_notice(e);
        from = v.next;
        if (!seen)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    zel::segment_unmap(m);
    if (!seen)
        error = "no bases notice within 5 s of the boot";
    return seen;
}

enum class boot_kind { board_alone, first, again };

// Boots the handset in `dir` (the board alone, or whole until its first
// bases, from `start` on); false with the reason.
bool boot_up(const std::string& dir, bool whole, uint64_t start, std::string& error) {
    zel::boot_request request;
    request.board.dir = dir;
    request.bin_dir = ZEL_BIN_DIR;
    request.board_only = !whole;
    return zel::handset_boot(request, error) &&
           (!whole || wait_first_bases(dir, start + kBasesWaitNs, error));
}

// One boot, timed; false with the reason when the handset did not get
// there. The handset is halted and its directory removed either way.
bool timed_boot(boot_kind kind, double& seconds, std::string& error) {
    const std::string dir = zel::bench::make_temp_dir();
    if (dir.empty()) {
        error = "cannot make a temporary directory";
        return false;
    }
    std::string ignored;
    bool ok = true;
    if (kind == boot_kind::again) {
        ok = boot_up(dir, true, zel::bench::mono_ns(), error);
        zel::handset_halt(dir, ignored);
    }
    const uint64_t start = zel::bench::mono_ns();
    ok = ok && boot_up(dir, kind != boot_kind::board_alone, start, error);
    seconds = static_cast<double>(zel::bench::mono_ns() - start) * 1e-9;
    zel::handset_halt(dir, ignored);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return ok;
}

void boot(benchmark::State& state, boot_kind kind) {
    for (auto _ : state) {
        double seconds = 0;
        std::string error;
        if (!timed_boot(kind, seconds, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_boot_board(benchmark::State& state) {
    boot(state, boot_kind::board_alone);
}
BENCHMARK(BM_boot_board)
    ->Iterations(1)
    ->Repetitions(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_boot_to_first_bases(benchmark::State& state) {
    boot(state, boot_kind::first);
}
BENCHMARK(BM_boot_to_first_bases)
    ->Iterations(1)
    ->Repetitions(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_boot_again_to_first_bases(benchmark::State& state) {
    boot(state, boot_kind::again);
}
BENCHMARK(BM_boot_again_to_first_bases)
    ->Iterations(1)
    ->Repetitions(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
