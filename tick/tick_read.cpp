#include "platform/vek.h"
#include "tick/tick.h"

static inline timetick read_count(void) {
    return *reinterpret_cast<volatile const uint32_t*>(tick_page + TICK_COUNT_REG);
}

// The counter may change between the bus halves of a read; a value that two
// consecutive reads agree on is whole. There is no bound on the reads.
timetick timetick_read_stable(void) {
    timetick before = read_count();
    timetick now = read_count();
    while (now != before) {
        before = now;
        now = read_count();
    }
    return now;
}

extern "C" ZEL_API timetick timetick_get_safe(void) { return timetick_read_stable(); }

extern "C" ZEL_API timetick timetick_get(void) {
    uint32_t held = vek_int_lock();
    timetick t = timetick_read_stable();
    if (held == 0)
        vek_int_free();
    return t;
}
