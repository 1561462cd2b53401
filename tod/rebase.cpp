#include "rebase.h"

#include "host/modem_link_bind.h"
#include "platform/core.h"
#include "platform/modem_link.h"
#include "platform/vek.h"
#include "tick/tick.h"
#include "time_shared.h"
#include "tod.h"

// The re-base task's own entry slot for time_tod_request_apps_bases, per
// process; its library handle is the shared record's rebase_ext_module.
CORE_BOUND_SLOT static core_proc rebase_request_slot;

void time_rebase_start(void) {
    uint32_t held = vek_int_lock();
    time_shared->base_tick = timetick_get_safe();
    if (held == 0)
        vek_int_free();
    vek_def_task(&time_shared->rebase_task, 0, REBASE_TASK_STACK_SIZE, REBASE_TASK_PRIORITY,
                 time_rebase_task, 0);
}

// The new stamp is the time the old pair gives now, and the new tick is
// read after it in the same hold of the lock: no reader sees one without
// the other, and the ticks between the two reads are left out of the time.
static void rebase_pair(void) {
    uint32_t held = vek_int_lock();
    time_get(&time_shared->base_stamp);
    time_shared->base_tick = timetick_get_safe();
    time_notice_bases_record notice = {TIME_NOTICE_BASES, time_shared->base_tick,
                                       time_shared->base_stamp.low, time_shared->base_stamp.high};
    if (held == 0)
        vek_int_free();
    core_kernel_io_control(IOCTL_TIME_NOTICE, &notice, sizeof notice, 0, 0, 0);
}

static void rebase_request_bases(void) {
    if ((modem_link_smsm_get_state(0) & SMSM_MODEM_BASES_READY) == 0)
        return;
    core_proc proc = modem_link_bind(&time_shared->rebase_ext_module, MODEM_LINK_EXTENSION_LIBRARY,
                                     &rebase_request_slot, u"time_tod_request_apps_bases");
    if (proc != 0)
        reinterpret_cast<ext_request_apps_bases_fn>(proc)();
}

void time_rebase_task(uint32_t) {
    time_shared->rebase_period_ms = timetick_to_unit(REBASE_SPAN_TICKS, TICK_UNIT_MSEC);
    vek_def_timer(&time_shared->rebase_timer, vek_self(), REBASE_SIGNAL);
    vek_set_timer(&time_shared->rebase_timer, time_shared->rebase_period_ms);
    for (;;) {
        while ((vek_wait(REBASE_SIGNAL) & REBASE_SIGNAL) == 0) {
        }
        rebase_pair();
        rebase_request_bases();
        vek_clr_sigs(vek_self(), REBASE_SIGNAL);
        vek_set_timer(&time_shared->rebase_timer, time_shared->rebase_period_ms);
    }
}
