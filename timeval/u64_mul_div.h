// u64_mul32, u64_div16. Included by timeval.h, which holds the contracts of
// the u64 family. Inline, so that a constant divisor (49,152 for a period,
// 25 for a second) reaches core_udiv32 as a constant and the compiler turns
// each of the three 32-bit divisions into a multiply.
#ifndef ZEL_TIMEVAL_U64_MUL_DIV_H
#define ZEL_TIMEVAL_U64_MUL_DIV_H

#include "platform/core.h"
#include "zel_time.h"

#include <stdint.h>

// One 32 x 32 -> 64 product of the low word; of the high word's product only
// the low 32 bits stay below 2^64.
static inline void u64_mul32(u64* dst, const u64* src, uint32_t multiplier) {
    uint32_t low = src->low, high = src->high;
    uint64_t p = static_cast<uint64_t>(low) * multiplier;
    dst->low = static_cast<uint32_t>(p);
    dst->high = static_cast<uint32_t>(p >> 32) + high * multiplier;
}

// Long division in 16-bit digits below the high word: each remainder is
// below the divisor, so it fits 16 bits and (r << 16) | digit fits 32.
static inline uint16_t u64_div16(u64* dst, const u64* src, uint32_t divisor) {
    uint32_t low = src->low, high = src->high;
    uint32_t r;
    uint32_t q_high = core_udiv32(high, divisor, &r);
    uint32_t q_mid = core_udiv32((r << 16) | (low >> 16), divisor, &r);
    uint32_t q_low = core_udiv32((r << 16) | (low & 0xFFFFu), divisor, &r);
    dst->high = q_high;
    dst->low = (q_mid << 16) | q_low;
    return static_cast<uint16_t>(r);
}

#endif
