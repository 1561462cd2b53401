#include "platform/core.h"
#include "platform/vek.h"
#include "time_shared.h"
#include "timeval/timeval.h"
#include "tod.h"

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
//
// The old time, from which the uptime carried over is taken, is read in
// that same stretch (nested: the lock stays held), not before it. Read
// before, it let the count move on under queries that still saw the old
// pair: their uptime could round up past the old time's by a millisecond
// that the new pair, counting from `tick`, had not reached yet, and uptime
// went back by 1 ms. Read in the stretch, every earlier query saw at most
// the uptime carried over, and every later one sees at least that, however
// either stamp rounds. This puts a conversion inside the stretch, once per
// pair.
extern "C" ZEL_API void time_tod_set_apps_bases(timetick tick, const time_stamp* stamp) {
    time_stamp new_stamp = *stamp;
    u64 m_new = new_stamp;
    time_stamp_to_ms(&m_new);
    uint32_t held = vek_int_lock();
    u64 m_old;
    time_now_stamp(&m_old);
    time_stamp_to_ms(&m_old);
    time_shared->base_tick = tick;
    time_shared->base_stamp = new_stamp;
    uptime_rebase(&m_old, &m_new);
    if (held == 0)
        vek_int_free();
    time_notice_bases(tick, &new_stamp);
}
