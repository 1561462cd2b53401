/*
 * Exports the stable counter read, both without and under the interrupt lock.
 */
#include "platform/vek.h"
#include "tick.h"

extern "C" ZEL_API timetick timetick_get_safe(void) {
    return timetick_read_stable();
}

extern "C" ZEL_API timetick timetick_get(void) {
    uint32_t held = vek_int_lock();
    timetick t = timetick_read_stable();
    // A lock already held on entry stays held for the caller.
    if (held == 0)
        vek_int_free();
    return t;
}
