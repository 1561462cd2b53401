// The platform clock the kernel keeps: an emulated real-time clock on the
// sleep clock's time line. It reads
//
//     host UTC when the time line was 0 (the header's boot_utc_ns)
//   + the time line in milliseconds (ticks * 1000 / 32,768, rounded down)
//   + an offset that each set moves,
//
// in universal time. So a live handset's clock agrees with the world at
// boot and keeps pace with the counter; a manual one stands still until the
// count is advanced, and then moves exactly with it. Setting it changes the
// offset only: nothing else of the handset and never the host's clock.
// Each set is noted in the handset's log; a note that cannot be written is
// counted as a failed write (write_failures.h). Lock-free: the offset is one
// 64-bit word; of two sets at once the later store wins.
#ifndef ZEL_EMU_KERNEL_PLATFORM_CLOCK_H
#define ZEL_EMU_KERNEL_PLATFORM_CLOCK_H

#include "kernel_context.h"
#include "platform/core_clock.h"

namespace zel {

SYSTEMTIME kernel_clock_read(handset_segment& seg);
// False, the clock unchanged, when `t` is not a valid SYSTEMTIME
// (civil_time.h: a refusal that is logged and counted as a failed write)
// or `ctx` is no booted handset.
bool kernel_clock_set(const kernel_context& ctx, const SYSTEMTIME& t);

} // namespace zel

#endif
