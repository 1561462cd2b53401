// The stable counter read, inline: every time query makes it inside the
// interrupt lock, where a call (and, from inside the shared library, the
// indirection of calling the exported timetick_get_safe) only lengthens the
// locked stretch. Included by tick.h.
#ifndef ZEL_TICK_TICK_READ_H
#define ZEL_TICK_TICK_READ_H

#include "tick.h"

#include <stdint.h>

// The counter may change between the bus halves of a read; a value that two
// consecutive reads agree on is whole. There is no bound on the reads. Each
// read is one 32-bit volatile load of the counter register. Takes no lock.
static inline timetick timetick_read_stable(void) {
    const volatile uint32_t* count =
        reinterpret_cast<const volatile uint32_t*>(tick_page + TICK_COUNT_REG);
    timetick before = *count;
    timetick now = *count;
    while (now != before) {
        before = now;
        now = *count;
    }
    return now;
}

#endif
