#include "platform/vek.h"
#include "tick.h"
#include "tod/time_shared.h"

// The handset's one millisecond count. It moves in whole seconds of exactly
// 2^15 ticks, so the shifts by 15 and the mask 0x7FFF stand for the rate;
// the part of a second is truncated and never stored. Two calls more than
// 2^32 ticks apart lose the whole counter periods between them; the count
// wraps after 2^32 ms (about 49.7 days).
extern "C" ZEL_API uint32_t timetick_get_ms(void) {
    uint32_t held = vek_int_lock();
    timetick t = timetick_read_stable();
    timetick d = t - time_shared->ms_last_tick;
    uint32_t secs = d >> 15;
    if (secs != 0) {
        time_shared->ms_last_tick += secs * 32768u;
        time_shared->ms_total += secs * 1000u;
    }
    uint32_t result = time_shared->ms_total + (((d & 0x7FFFu) * 1000u) >> 15);
    if (held == 0)
        vek_int_free();
    return result;
}
