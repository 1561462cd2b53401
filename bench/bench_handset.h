// Handsets for the benchmarks: boards booted in temporary directories and
// halted (their directories removed) when done, so that a benchmark runs on
// the real platform binding and a real sleep clock.
#ifndef ZEL_BENCH_BENCH_HANDSET_H
#define ZEL_BENCH_BENCH_HANDSET_H

#include "emu/board/board.h"

#include <benchmark/benchmark.h>

#include <string>
#include <sys/types.h>

namespace zel::bench {

// A new empty directory under the system's temporary directory; empty when
// it cannot be made.
std::string make_temp_dir();

// One board of its own (with the device manager and the driver's start-up
// when `whole`), booted by the constructor; this process's library stays
// attached wherever it was.
class booted_board {
  public:
    explicit booted_board(board_options options, bool whole = false);
    ~booted_board();
    booted_board(const booted_board&) = delete;
    booted_board& operator=(const booted_board&) = delete;

    bool up() const { return pid_ > 0; }
    const std::string& error() const { return error_; }
    const std::string& dir() const { return dir_; }
    pid_t pid() const { return pid_; }

  private:
    std::string dir_;
    std::string error_;
    pid_t pid_ = 0;
};

// Attaches this process's library to one live handset (default clock
// update period), booted at the first call and halted at exit. False, with
// the benchmark skipped, when it cannot boot.
bool attach_live_handset(benchmark::State& state);
// The live handset's directory, after attach_live_handset.
const std::string& live_handset_dir();

} // namespace zel::bench

#endif
