// The live sleep clock as a function of the host clock. The board keeps an
// anchor in the clock page (the host time and the timeline of the last
// change, whether the clock counts, and the set offset); the count at any
// moment follows from it, so that whoever brings the count up to date (the
// board's own clock thread, or a clock server ticking many handsets) does
// the same computation, and any number of them may do it at once.
//
// The anchor has one writer, the board, under its own lock; it is a
// sequence lock (anchor_seq odd while it changes). An update reads the
// published word (anchor generation and count), the anchor of that
// generation and the host clock, and replaces the word by compare-and-swap:
// one computed from an anchor that changed meanwhile, or that another
// updater overtook with a fresher count, fails and writes nothing. A stale
// update therefore never lands, even from an updater that was stopped in
// the middle of one, and the count never goes back.
#ifndef ZEL_EMU_CLOCK_CLOCK_ANCHOR_H
#define ZEL_EMU_CLOCK_CLOCK_ANCHOR_H

#include "emu/plumbing/handset_segment.h"

#include <cstdint>

namespace zel {

// Host monotonic time in nanoseconds.
uint64_t host_mono_ns();
// Ticks of 32,768 Hz in `ns` nanoseconds, rounded down.
uint64_t ns_to_ticks(uint64_t ns);

enum class clock_update {
    published,    // the count is up to date
    held,         // the clock does not count (manual, or disabled): nothing to do
    busy,         // the anchor is changing, or a fresher update landed first
    needs_anchor, // the enable bit differs from the anchor: the board must re-anchor
};

// Brings a live count up to `now_ns`, the host clock read before the call
// (an updater of many pages reads it once for all). Takes no lock.
clock_update clock_update_count(sleep_clock_page& page, uint64_t now_ns);

// The anchor's writer. Each call takes the timeline up to now by the old
// anchor, changes it, and publishes the count and timeline at once; the
// board serialises the calls.
// Starts the page: mode, count, enable bit and period; the timeline is 0.
void anchor_start(sleep_clock_page& page, clock_mode mode, uint32_t count, bool enabled,
                  uint32_t update_period_us);
// Follows the enable bit (a driver may write it at any time); true when
// counting started or stopped.
bool anchor_follow_enable(sleep_clock_page& page);
void anchor_set_count(sleep_clock_page& page, uint32_t count);
void anchor_advance(sleep_clock_page& page, uint32_t ticks);

// How far (ns) the published count is behind what the anchor says now; 0
// for a clock that does not count.
uint64_t clock_lag_ns(const sleep_clock_page& page);

} // namespace zel

#endif
