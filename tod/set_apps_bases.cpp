#include "platform/core.h"
#include "platform/vek.h"
#include "tod/time_shared.h"
#include "tod/tod.h"

void time_notice_bases(timetick tick, const time_stamp* stamp) {
    time_notice_bases_record notice = {TIME_NOTICE_BASES, tick, stamp->low, stamp->high};
    core_kernel_io_control(IOCTL_TIME_NOTICE, &notice, sizeof notice, nullptr, 0, nullptr);
}

// Called on the modem side's thread with every pair the modem sends: the
// stamp was true at counter value `tick`, at or before this call. The pair
// is taken as it comes; the uptime base moves so that uptime runs on.
extern "C" ZEL_API void time_tod_set_apps_bases(timetick tick, const time_stamp* stamp) {
    time_stamp old_stamp;
    time_now_stamp(&old_stamp);
    time_stamp new_stamp = *stamp;
    uint32_t held = vek_int_lock();
    time_shared->base_tick = tick;
    time_shared->base_stamp = new_stamp;
    if (held == 0)
        vek_int_free();
    time_notice_bases(tick, &new_stamp);
    uptime_rebase(&old_stamp, &new_stamp);
}
