// What the clock-server benchmarks share: live handsets ticked by a clock
// server in a directory of the benchmark's own, and the processes to
// measure or stop.
#ifndef ZEL_BENCH_CLOCK_FARM_H
#define ZEL_BENCH_CLOCK_FARM_H

#include "bench_handset.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace zel::bench {

// The clock servers that logged their start in `dir`, latest last.
std::vector<pid_t> clock_server_pids(const std::string& dir);
// Whether the server's process `pid` is still the one that serves `dir`
// (its command line names it), so that a signal never reaches another.
bool clock_server_of(pid_t pid, const std::string& dir);
// Whether the board's log says a clock server took its clock.
bool clock_served(const booted_board& b);
// Every process of a whole handset: its board and its device manager.
std::vector<pid_t> handset_pids(const booted_board& b);

} // namespace zel::bench

#endif
