// u64_shift. Included by timeval.h, which holds the contracts of the u64
// family. Inline, so that a constant count keeps only its own branch.
#ifndef ZEL_TIMEVAL_U64_SHIFT_H
#define ZEL_TIMEVAL_U64_SHIFT_H

#include "zel_time.h"

#include <stdint.h>

// Each branch keeps its word shifts below 32 bits: a shift by 32 or
// more of a 32-bit word is undefined in C++ and wraps the count on the CPU.
static inline void u64_shift(u64* v, int32_t n) {
    uint32_t low = v->low, high = v->high;
    if (n == 0)
        return;
    if (n >= 64 || n <= -64) {
        low = high = 0;
    } else if (n >= 32) {
        high = low << (n - 32);
        low = 0;
    } else if (n > 0) {
        high = (high << n) | (low >> (32 - n));
        low <<= n;
    } else if (n > -32) {
        low = (low >> -n) | (high << (32 + n));
        high >>= -n;
    } else {
        low = high >> (-n - 32);
        high = 0;
    }
    v->low = low;
    v->high = high;
}

#endif
