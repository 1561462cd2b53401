#include "platform_clock.h"

#include "civil_time.h"
#include "kernel_misc.h"
#include "write_failures.h"

#include <cstdio>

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

// The fields of a record that may name no moment, as they are.
std::string fields_text(const SYSTEMTIME& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%u-%02u-%02u %02u:%02u:%02u.%03u", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.milliseconds);
    return text;
}

} // namespace

SYSTEMTIME kernel_clock_read(handset_segment& seg) {
    const int64_t ms = unset_ms(seg) + kernel_misc_of(seg).clock.offset_ms.load();
    return systemtime_from_ms(ms < 0 ? 0 : ms);
}

bool kernel_clock_set(const kernel_context& ctx, const SYSTEMTIME& t) {
    if (!ctx.booted)
        return false;
    if (!systemtime_valid(t)) {
        kernel_write_failed(
            ctx, "kernel", "platform clock not set: " + fields_text(t) + " is no time it can show");
        return false;
    }
    const SYSTEMTIME before = kernel_clock_read(ctx.seg);
    kernel_misc_of(ctx.seg).clock.offset_ms.store(systemtime_to_ms(t) - unset_ms(ctx.seg));
    const std::string text = "platform clock set to " + systemtime_utc_text(t) + " (it read " +
                             systemtime_utc_text(before) + ")";
    // The clock is set all the same: only the handset's record of it is lost.
    if (std::string why; !ctx.log_line("kernel", text, why))
        kernel_write_failed(ctx, "kernel", "the platform clock's note not stored: " + why);
    return true;
}

} // namespace zel
