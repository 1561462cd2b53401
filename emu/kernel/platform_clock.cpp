#include "platform_clock.h"

#include "civil_time.h"
#include "kernel_misc.h"

namespace zel {

namespace {

// The time line in whole milliseconds, split so that the product never
// leaves 64 bits (a whole product would after some 6.5 days).
int64_t timeline_ms(uint64_t ticks) {
    return static_cast<int64_t>(ticks / kTickRate * 1000 + ticks % kTickRate * 1000 / kTickRate);
}

// The clock without its offset, milliseconds since 1601.
int64_t unset_ms(handset_segment& seg) {
    const int64_t boot_ms = seg.header.boot_utc_ns / 1'000'000 + kMs1601To1970;
    return boot_ms + timeline_ms(seg.clock.timeline.load());
}

} // namespace

SYSTEMTIME kernel_clock_read(handset_segment& seg) {
    const int64_t ms = unset_ms(seg) + kernel_misc_of(seg).clock.offset_ms.load();
    return systemtime_from_ms(ms < 0 ? 0 : ms);
}

bool kernel_clock_set(const kernel_context& ctx, const SYSTEMTIME& t) {
    if (!ctx.booted || !systemtime_valid(t))
        return false;
    const SYSTEMTIME before = kernel_clock_read(ctx.seg);
    kernel_misc_of(ctx.seg).clock.offset_ms.store(systemtime_to_ms(t) - unset_ms(ctx.seg));
    ctx.log("kernel", "platform clock set to " + systemtime_utc_text(t) + " (it read " +
                          systemtime_utc_text(before) + ")");
    return true;
}

} // namespace zel
