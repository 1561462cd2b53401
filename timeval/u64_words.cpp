#include "timeval/timeval.h"

void u64_set(u64* dst, uint32_t high, uint32_t low) {
    dst->low = low;
    dst->high = high;
}

uint32_t u64_low(const u64* src) {
    return src->low;
}

// The source is read into a local first, so the copy is right even when an
// unaligned destination overlaps it.
void u64_copy(void* dst, const u64* src) {
    u64 v = {src->low, src->high};
    if ((reinterpret_cast<uintptr_t>(dst) & 3u) != 0) {
        core_memcpy(dst, &v, sizeof v);
        return;
    }
    u64* d = static_cast<u64*>(dst);
    d->low = v.low;
    d->high = v.high;
}
