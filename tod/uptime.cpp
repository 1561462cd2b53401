#include "platform/vek.h"
#include "time_shared.h"
#include "timeval/timeval.h"
#include "tod.h"

// Keeps uptime running across a change of the time of day: the uptime at
// m_old is carried over to m_new (both time-stamp milliseconds). The caller
// holds the interrupt lock, has read m_old's time in the same stretch, and
// stores the new base pair in it. Differences wrap modulo 2^64.
void uptime_rebase(const u64* m_old, const u64* m_new) {
    u64 uptime;
    u64_sub(&uptime, m_old, &time_shared->uptime_base_ms);
    u64_sub(&time_shared->uptime_base_ms, m_new, &uptime);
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
