#include "now_stamp.h"
#include "tod.h"

extern "C" ZEL_API uint32_t time_get(time_stamp* dst) {
    time_now_stamp_with(dst, nullptr);
    return 0;
}

extern "C" ZEL_API void time_get_ms(u64* dst) {
    time_now_stamp_with(dst, nullptr);
    time_stamp_to_ms(dst);
}

extern "C" ZEL_API uint32_t time_get_secs(void) {
    time_stamp now;
    time_now_stamp_with(&now, nullptr);
    return time_stamp_to_secs(&now);
}

// Milliseconds since the uptime base; the base moves with every new base
// pair so that uptime runs on without a jump (and may sit "below zero",
// modulo 2^64, after the time was set back by more than the uptime). The
// uptime base is copied in the same locked stretch as the base pair: the
// lock is taken once, and the two are read from one moment.
extern "C" ZEL_API void time_get_uptime_ms(u64* dst) {
    u64 base;
    time_now_stamp_with(dst, &base);
    time_stamp_to_ms(dst);
    u64_sub(dst, dst, &base);
}
