#include "platform/vek.h"
#include "timeval/timeval.h"
#include "tod/time_shared.h"
#include "tod/tod.h"

extern "C" ZEL_API uint32_t time_get(time_stamp* dst) {
    time_now_stamp(dst);
    return 0;
}

extern "C" ZEL_API void time_get_ms(u64* dst) {
    time_now_stamp(dst);
    time_stamp_to_ms(dst);
}

extern "C" ZEL_API uint32_t time_get_secs(void) {
    time_stamp now;
    time_now_stamp(&now);
    return time_stamp_to_secs(&now);
}

// Milliseconds since the uptime base; the base moves with every new base
// pair so that uptime runs on without a jump (and may sit "below zero",
// modulo 2^64, after the time was set back by more than the uptime).
extern "C" ZEL_API void time_get_uptime_ms(u64* dst) {
    time_now_stamp(dst);
    time_stamp_to_ms(dst);
    uint32_t held = vek_int_lock();
    u64 base = time_shared->uptime_base_ms;
    if (held == 0)
        vek_int_free();
    u64_sub(dst, dst, &base);
}
