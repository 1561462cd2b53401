// The query path of every time call, inline so that a query is one call
// into the library plus the two lock calls. Included by now_stamp.cpp
// (time_now_stamp, for the library's other callers) and time_get.cpp (the
// client calls).
#ifndef ZEL_TOD_NOW_STAMP_H
#define ZEL_TOD_NOW_STAMP_H

#include "platform/vek.h"
#include "tick/tick.h"
#include "time_shared.h"
#include "timeval/timeval.h"

// The locked stretch copies the base stamp, reads the counter and the base
// tick, and, when `uptime_base` is not null, copies the uptime base too, so
// that an uptime query takes the lock once and reads the pair and the
// uptime base from one moment. The addition, with its divisions, runs
// after release. The elapsed ticks are right only while fewer than 2^32 lie
// between the base tick and the counter, which the re-base task sees to.
// The counter read is timetick_get_safe's, inline.
// The stamp is worked on in a local and stored once at the end: through
// `dst`, which may be the shared record itself, every step of the addition
// would be a store and a load again.
[[gnu::always_inline]] static inline void time_now_stamp_with(time_stamp* dst, u64* uptime_base) {
    uint32_t held = vek_int_lock();
    time_stamp stamp = time_shared->base_stamp;
    timetick now = timetick_read_stable();
    timetick base = time_shared->base_tick;
    if (uptime_base)
        *uptime_base = time_shared->uptime_base_ms;
    if (held == 0)
        vek_int_free();
    time_stamp_add_ticks(&stamp, now - base);
    *dst = stamp;
}

#endif
