#include "timeval/timeval.h"

// Each branch keeps its word shifts below 32 bits: a shift by 32 or
// more of a 32-bit word is undefined in C++ and wraps the count on the CPU.
void u64_shift(u64* v, int32_t n) {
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
