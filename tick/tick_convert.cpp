#include "tick.h"
#include "tod/time_shared.h"

// t * 1000 / rate rounded half up, without a 64-bit product: whole seconds
// apart from the rest. The rest may round up to a whole 1,000.
uint32_t timetick_to_ms(timetick t) {
    uint32_t r = time_shared->tick_rate;
    if (r == 0)
        return 0; // no process has attached to this record: no rate yet
    uint32_t whole = t >= r ? (t / r) * 1000u : 0;
    uint32_t part = ((t % r) * 1000u + (r >> 1)) / r;
    return whole + part;
}

// Products wrap modulo 2^32: microseconds wrap from 140,737,487 ticks
// (about 71.6 minutes) on.
uint32_t timetick_to_unit(timetick t, tick_unit unit) {
    uint32_t r = time_shared->tick_rate;
    switch (unit) {
    case TICK_UNIT_USEC:
        return timetick_to_ms(10u * t) * 100u;
    case TICK_UNIT_MSEC:
        return timetick_to_ms(t);
    case TICK_UNIT_SECS:
        return r ? t / r : 0;
    case TICK_UNIT_MINS:
        return r ? t / (60u * r) : 0;
    case TICK_UNIT_HOURS:
        return r ? t / (3600u * r) : 0;
    default:
        return t;
    }
}

extern "C" ZEL_API uint32_t timetick_get_elapsed(timetick start, tick_unit unit) {
    return timetick_to_unit(timetick_get() - start, unit);
}
