#include "platform/vek.h"
#include "timeval/timeval.h"
#include "tod/time_shared.h"
#include "tod/tod.h"

// The uptime at m_old is carried over to m_new (both time-stamp
// milliseconds); the caller holds the interrupt lock. Differences wrap
// modulo 2^64.
void uptime_carry(const u64* m_old, const u64* m_new) {
    u64 uptime;
    u64_sub(&uptime, m_old, &time_shared->uptime_base_ms);
    u64_sub(&time_shared->uptime_base_ms, m_new, &uptime);
}

// Keeps uptime running across a change of the time of day.
void uptime_rebase(const time_stamp* old_stamp, const time_stamp* new_stamp) {
    u64 m_old = *old_stamp;
    u64 m_new = *new_stamp;
    time_stamp_to_ms(&m_old);
    time_stamp_to_ms(&m_new);
    uint32_t held = vek_int_lock();
    uptime_carry(&m_old, &m_new);
    if (held == 0)
        vek_int_free();
}

void uptime_base_init(void) {
    if (time_shared->uptime_valid != 0)
        return;
    time_stamp now;
    time_now_stamp(&now);
    time_stamp_to_ms(&now);
    uint32_t held = vek_int_lock();
    time_shared->uptime_base_ms = now;
    if (held == 0)
        vek_int_free();
    time_shared->uptime_valid = 1;
}
