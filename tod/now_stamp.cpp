#include "platform/vek.h"
#include "timeval/timeval.h"
#include "tod/time_shared.h"
#include "tod/tod.h"

// The locked stretch copies the base stamp, reads the counter and the base
// tick; the addition, with its divisions, runs after release. The elapsed
// ticks are right only while fewer than 2^32 lie between the base tick and
// the counter, which the re-base task sees to.
void time_now_stamp(time_stamp* dst) {
    uint32_t held = vek_int_lock();
    *dst = time_shared->base_stamp;
    timetick now = timetick_get_safe();
    timetick base = time_shared->base_tick;
    if (held == 0)
        vek_int_free();
    time_stamp_add_ticks(dst, now - base);
}
