// Sleep on the host: measured on the sleep clock's time line, like every
// timer of the handset, so that with a manual clock a sleeper wakes when
// the count is advanced past its end.
#include "platform/core_events.h"

#include "attach.h"
#include "emu/kernel/kernel_misc.h"
#include "sleep_clock_wait.h"

#include <sched.h>

extern "C" void core_sleep(uint32_t ms) {
    if (ms == 0) {
        sched_yield();
        return;
    }
    if (ms == INFINITE) {
        for (;;)
            zel::clock_wait_until(UINT64_MAX);
    }
    const uint64_t deadline = zel::clock_timeline() + zel::ms_to_ticks(ms);
    // From here on a move of the clock past the deadline ends the sleep:
    // a command that waits for this sleep to begin may move it.
    zel::kernel_misc_of(*zel::segment()).marks.sleeps.fetch_add(1, std::memory_order_release);
    zel::clock_wait_until(deadline);
}
