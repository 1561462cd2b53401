// The modem's time arithmetic. The modem keeps its time in fine units since
// 1980-01-06 00:00:00 UTC (no leap seconds): 49,152 to a period of 1.25 ms,
// so 1,200 to a sleep-clock tick and 39,321.6 to a millisecond. A count of
// fine units F is the stamp (F / 49,152) << 16 | (F % 49,152).
//
// Its time at time line T is boot + T * 1,200 + offset: host UTC when the
// time line was 0, advanced by the sleep clock tick for tick, so the pairs
// it sends agree with what the library adds between counter values.
#ifndef ZEL_EMU_PLUMBING_MODEM_CLOCK_H
#define ZEL_EMU_PLUMBING_MODEM_CLOCK_H

#include "handset_segment.h"

#include <cstdint>
#include <string>

namespace zel {

inline constexpr int64_t kEpochUnixSecs = 315964800; // 1980-01-06 00:00:00 UTC
inline constexpr int64_t kFinePerTick = 1200;
inline constexpr int64_t kFinePerPeriod = 49152;
// Offsets are refused beyond this (about 317 years), so no sum overflows.
inline constexpr int64_t kModemOffsetLimitMs = 10'000'000'000'000;

// Rounded down; a host time before the epoch gives a negative count.
int64_t fine_from_unix_ns(int64_t unix_ns);
// A count below 0 gives the epoch's stamp, 0.
uint64_t stamp_from_fine(int64_t fine);
// Takes the stamp's fine field as it is, even when not normalised; periods
// beyond 2^44 (about 700,000 years) count as 2^44.
int64_t fine_from_stamp(uint64_t stamp);
// Both rounded to the nearest, halves away from zero.
int64_t fine_from_ms(int64_t ms);
int64_t ms_from_fine(int64_t fine);

// A stamp's moment as utc_text.h writes it, "2026-12-22T14:09:33.125Z"
// (milliseconds rounded down).
std::string stamp_utc_text(uint64_t stamp);

// The time line and the count that go together at one moment.
struct clock_reading {
    uint64_t timeline;
    uint32_t count;
};
clock_reading read_clock(const sleep_clock_page& page);

} // namespace zel

#endif
