// u64_set, u64_low, u64_copy. Included by timeval.h, which holds the
// contracts of the u64 family.
#ifndef ZEL_TIMEVAL_U64_WORDS_H
#define ZEL_TIMEVAL_U64_WORDS_H

#include "platform/core.h"
#include "zel_time.h"

#include <stdint.h>

static inline void u64_set(u64* dst, uint32_t high, uint32_t low) {
    dst->low = low;
    dst->high = high;
}

static inline uint32_t u64_low(const u64* src) {
    return src->low;
}

// The source is read into a local first, so the copy is right even when an
// unaligned destination overlaps it.
static inline void u64_copy(void* dst, const u64* src) {
    u64 v = {src->low, src->high};
    if ((reinterpret_cast<uintptr_t>(dst) & 3u) != 0) {
        core_memcpy(dst, &v, sizeof v);
        return;
    }
    u64* d = static_cast<u64*>(dst);
    d->low = v.low;
    d->high = v.high;
}

#endif
