// The stress and soak harness: client threads calling the time calls in
// tight loops while a driver pushes bases, moves the modem's offset forward
// and back, forces re-bases and delivers network time. Every reader checks
// what must hold:
//   - uptime and timetick_get_ms never go back in any thread;
//   - the time of day never goes back by more than the largest set-back the
//     driver makes (a pair that mixed a new stamp with an old tick, or the
//     reverse, would show as a step outside that bound or as uptime going
//     back).
//
//   stress_read.cpp     the readers, clients of the library like any other
//   stress_drive.cpp    the driver, which works on the handset from outside
//   stress_figures.cpp  the figures, their percentiles and their line
#ifndef ZEL_TOOLS_ZELTIME_STRESS_H
#define ZEL_TOOLS_ZELTIME_STRESS_H

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

// The largest step back of the time of day the driver makes: its offsets
// move between -kStressOffsetMs and +kStressOffsetMs.
inline constexpr int64_t kStressOffsetMs = 5000;

// Each query is timed on its own: the time of a call falls in one of
// kQueryBuckets buckets, 16 to each power of two (within 1/16 of the time).
inline constexpr size_t kQueryBuckets = 64 * 16;

struct stress_figures {
    uint64_t queries = 0;
    uint64_t longest_ns = 0; // the slowest single call
    uint64_t violations = 0;
    std::string first_violation;
    std::vector<uint64_t> query_ns = std::vector<uint64_t>(kQueryBuckets); // calls per bucket

    void add_query(uint64_t ns);
    // The time (ns) within which the fraction `q` of the calls returned.
    uint64_t quantile_ns(double q) const;
};

// Runs `threads` reader threads in this process for `seconds` (this
// process's library attached to the handset under test).
stress_figures stress_read(uint32_t seconds, uint32_t threads);

// Drives the handset in `dir` for `seconds`: offsets, pushes, re-bases on a
// manual clock, network time. False with a reason when a request fails.
bool stress_drive(const std::string& dir, uint32_t seconds, std::string& error);

// Adds one reader's figures to `all` (the first violation seen is kept).
void stress_add(stress_figures& all, const stress_figures& f);

std::string stress_figures_line(const stress_figures& f);
bool stress_figures_parse(const std::string& line, stress_figures& f);

} // namespace zel

#endif
