#include "platform/core.h"
#include "platform/vek.h"
#include "timeval/timeval.h"
#include "tod/time_shared.h"
#include "tod/tod.h"

void time_notice_bases(timetick tick, const time_stamp* stamp) {
    time_notice_bases_record notice = {TIME_NOTICE_BASES, tick, stamp->low, stamp->high};
    core_kernel_io_control(IOCTL_TIME_NOTICE, &notice, sizeof notice, nullptr, 0, nullptr);
}

// Called on the modem side's thread with every pair the modem sends: the
// stamp was true at counter value `tick`, at or before this call. The pair
// is taken as it comes; the uptime base moves so that uptime runs on.
//
// The new pair and the moved uptime base are stored in one locked stretch.
// Stored one after the other, a query between them would read the new time
// against the old uptime base, and uptime would jump by the change of time
// and then back.
extern "C" ZEL_API void time_tod_set_apps_bases(timetick tick, const time_stamp* stamp) {
    time_stamp old_stamp;
    time_now_stamp(&old_stamp);
    time_stamp new_stamp = *stamp;
    u64 m_old = old_stamp, m_new = new_stamp;
    time_stamp_to_ms(&m_old);
    time_stamp_to_ms(&m_new);
    uint32_t held = vek_int_lock();
    time_shared->base_tick = tick;
    time_shared->base_stamp = new_stamp;
    uptime_rebase(&m_old, &m_new);
    if (held == 0)
        vek_int_free();
    time_notice_bases(tick, &new_stamp);
}
