#include "platform/core.h"
#include "tick.h"

// Long division in steps of at most 32 - n bits, n the divisor's width, so
// that a remainder shifted by one step still fits 32 bits.
uint32_t scaled_div(uint32_t a, uint32_t b, uint16_t e, uint32_t* rem) {
    if (b == 0 || b >= 0x80000000u) {
        *rem = 0;
        return 0;
    }
    uint32_t n = 32u - static_cast<uint32_t>(__builtin_clz(b));
    uint32_t step = 32u - n;
    uint32_t q = 0, x = a, k = e, r;
    while (k != 0) {
        uint32_t s = step < k ? step : k;
        q = (q + core_udiv32(x, b, &r)) << s;
        x = r << s;
        k -= s;
    }
    q += core_udiv32(x, b, &r);
    *rem = r;
    return q;
}

uint32_t scaled_div_round(uint32_t a, uint32_t b, uint16_t e) {
    uint32_t m;
    uint32_t q = scaled_div(a, b, e, &m);
    // 2m >= b, written so that 2m cannot overflow (m < b < 2^31 anyway).
    return m >= b - m ? q + 1 : q;
}
