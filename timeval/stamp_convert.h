// time_stamp_to_ms, time_stamp_to_secs, time_stamp_from_secs, inline: the
// millisecond and second queries run them after the lock, and their shifts
// and divisions by constants fold where they are seen. Included by
// timeval.h, which holds the contracts.
#ifndef ZEL_TIMEVAL_STAMP_CONVERT_H
#define ZEL_TIMEVAL_STAMP_CONVERT_H

#include "timeval.h"

// Quarter milliseconds: a period is 5 of them, and 9,831 fine units stand
// for one (exactly 9,830.4), so a sub-period count adds 0 to 6. The added 2
// rounds the final division by 4 to the nearest millisecond, halves up.
[[gnu::always_inline]] static inline void time_stamp_to_ms(time_stamp* stamp) {
    uint32_t sub = u64_low(stamp) & 0xFFFFu;
    u64_shift(stamp, -16);
    u64_mul32(stamp, stamp, 5);
    u64_add32(stamp, sub / 9831u + 2u);
    u64_shift(stamp, -2);
}

// Units of 32 periods (40 ms) first, so the seconds are one division by 25
// that fits u64_div16.
[[gnu::always_inline]] static inline uint32_t time_stamp_to_secs(const time_stamp* stamp) {
    u64 x;
    u64_copy(&x, stamp);
    u64_shift(&x, -21);
    u64_div16(&x, &x, 25);
    return u64_low(&x);
}

// Below 2^32 * 52,428,800 < 2^58: nothing is lost.
static inline time_stamp time_stamp_from_secs(uint32_t secs) {
    time_stamp stamp;
    u64_set(&stamp, 0, secs);
    u64_mul32(&stamp, &stamp, STAMP_ONE_SECOND);
    return stamp;
}

#endif
