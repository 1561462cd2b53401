// time_stamp_add_ticks, inline: every time query runs it after the lock,
// and together with the inline u64 family its division by 49,152 becomes
// multiplies. Included by timeval.h, which holds the contract.
#ifndef ZEL_TIMEVAL_STAMP_ADD_TICKS_H
#define ZEL_TIMEVAL_STAMP_ADD_TICKS_H

#include "tick/tick.h"
#include "timeval.h"

// The sub-period count is folded into the ticks' fine units before the
// division, so a stamp that arrives unnormalised (sub-period up to 0xFFFF)
// leaves normalised. t * 1,200 + sub stays below 2^43: the largest tick
// difference, about 36.4 hours, is added exactly.
[[gnu::always_inline]] static inline void time_stamp_add_ticks(time_stamp* stamp, timetick ticks) {
    uint32_t sub = u64_low(stamp) & 0xFFFFu;
    u64_sub32(stamp, sub);

    u64 x;
    u64_set(&x, 0, ticks);
    u64_mul32(&x, &x, chip_factor);
    // chip_factor counts 9,830,400 Hz periods in fixed point; fine units are
    // quarters of those periods, hence 2 bits less of shift. The shift is
    // the attach's CHIP_FACTOR_SHIFT in every process: said so, the compiler
    // keeps only that shift's branch of u64_shift (and joins it to the
    // product) instead of choosing among six at every query.
    const int32_t shift = 2 - static_cast<int32_t>(chip_factor_shift);
    if (__builtin_expect(shift == 2 - static_cast<int32_t>(CHIP_FACTOR_SHIFT), 1))
        u64_shift(&x, 2 - static_cast<int32_t>(CHIP_FACTOR_SHIFT));
    else
        u64_shift(&x, shift);
    u64_add32(&x, sub);

    uint16_t fine = u64_div16(&x, &x, STAMP_FINE_PER_PERIOD);
    u64_shift(&x, 16);
    u64_add32(&x, fine);
    u64_add(stamp, stamp, &x);
}

#endif
