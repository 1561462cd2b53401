// Waiting on the sleep clock's time line, for timers and sleeps. A live
// clock is slept on for the wall time its remaining ticks take; a manual or
// disabled one until the board changes it (the page's `changes` word).
#ifndef ZEL_PLATFORM_LINUX_SLEEP_CLOCK_WAIT_H
#define ZEL_PLATFORM_LINUX_SLEEP_CLOCK_WAIT_H

#include "emu/plumbing/handset_segment.h"

#include <cstdint>

namespace zel {

// Ticks the counter has run since boot; never goes back.
uint64_t clock_timeline();
// The clock's change count; take it before looking at the time line.
uint32_t clock_changes();
// Sleeps until the time line may have reached `deadline` or the change
// count moved past `seen`; at most one second. Callers check and loop.
void clock_wait(uint32_t seen, uint64_t deadline);
// Blocks until the time line reaches `deadline`.
void clock_wait_until(uint64_t deadline);
// Moves the change count and wakes every waiter of this handset (used when
// a waiter's deadline moved).
void clock_kick_all();

} // namespace zel

#endif
