/* Host bodies of the core library's inline calls: the compiler's own 32-bit
 * division and copy, which the device's core library also provides. */
#ifndef ZEL_PLATFORM_HOST_CORE_INLINE_H
#define ZEL_PLATFORM_HOST_CORE_INLINE_H

#include <string.h>

static inline uint32_t core_udiv32(uint32_t dividend, uint32_t divisor, uint32_t* rem) {
    if (divisor == 0) {
        *rem = 0;
        return 0;
    }
    *rem = dividend % divisor;
    return dividend / divisor;
}

static inline void core_memcpy(void* dst, const void* src, uint32_t size) {
    memcpy(dst, src, size);
}

#endif
