// u64_add32, u64_sub32, u64_add, u64_sub. Included by timeval.h, which
// holds the contracts of the u64 family.
#ifndef ZEL_TIMEVAL_U64_ADD_H
#define ZEL_TIMEVAL_U64_ADD_H

#include "zel_time.h"

#include <stdint.h>

// A sum that wrapped is smaller than either term: that is the carry.
static inline void u64_add32(u64* v, uint32_t addend) {
    uint32_t low = v->low + addend;
    v->high += low < addend ? 1u : 0u;
    v->low = low;
}

static inline void u64_sub32(u64* v, uint32_t subtrahend) {
    uint32_t borrow = v->low < subtrahend ? 1u : 0u;
    v->low -= subtrahend;
    v->high -= borrow;
}

static inline void u64_add(u64* dst, const u64* a, const u64* b) {
    uint32_t a_low = a->low, a_high = a->high;
    uint32_t b_low = b->low, b_high = b->high;
    uint32_t low = a_low + b_low;
    dst->high = a_high + b_high + (low < b_low ? 1u : 0u);
    dst->low = low;
}

static inline void u64_sub(u64* dst, const u64* a, const u64* b) {
    uint32_t a_low = a->low, a_high = a->high;
    uint32_t b_low = b->low, b_high = b->high;
    dst->high = a_high - b_high - (a_low < b_low ? 1u : 0u);
    dst->low = a_low - b_low;
}

#endif
