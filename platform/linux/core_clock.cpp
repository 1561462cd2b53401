// The core library's platform clock and time zone on the host: the
// emulated kernel's clock and zone (emu/kernel/platform_clock.h,
// time_zone.h) of the handset this process attached to.
#include "platform/core_clock.h"

#include "attach.h"
#include "emu/kernel/platform_clock.h"
#include "emu/kernel/time_zone.h"
#include "kernel_attached.h"

#include <cstddef>

static_assert(sizeof(SYSTEMTIME) == 16);
// The offsets follow the Windows layout: a 4-byte bias, a 64-byte name up to 68, a 16-byte date up
// to 84 and a 4-byte bias up to 88; then name, date and bias again, 88 + 64 + 16 + 4 = 172.
static_assert(sizeof(TIME_ZONE_INFORMATION) == 172);
static_assert(offsetof(TIME_ZONE_INFORMATION, standard_name) == 4);
static_assert(offsetof(TIME_ZONE_INFORMATION, standard_date) == 68);
static_assert(offsetof(TIME_ZONE_INFORMATION, standard_bias) == 84);
static_assert(offsetof(TIME_ZONE_INFORMATION, daylight_name) == 88);
static_assert(offsetof(TIME_ZONE_INFORMATION, daylight_date) == 152);
static_assert(offsetof(TIME_ZONE_INFORMATION, daylight_bias) == 168);

// Reads straight from the attached segment, so a module must have attached first. A null out is
// ignored.
extern "C" void core_clock_get(SYSTEMTIME* out) {
    if (out)
        *out = zel::kernel_clock_read(*zel::segment());
}

// Returns 1 when the clock was set, and 0 for a null time or when the kernel's clock reports
// failure.
extern "C" uint32_t core_clock_set(const SYSTEMTIME* in) {
    return in && zel::kernel_clock_set(zel::attached_kernel(), *in) ? 1 : 0;
}

extern "C" uint32_t core_time_zone_get(TIME_ZONE_INFORMATION* out) {
    return out ? zel::kernel_time_zone_read(zel::attached_kernel(), *out) : TIME_ZONE_ID_UNKNOWN;
}

extern "C" uint32_t core_time_zone_set(const TIME_ZONE_INFORMATION* in) {
    return in && zel::kernel_time_zone_write(zel::attached_kernel(), *in) ? 1 : 0;
}

// Any nonzero value, not just 1, counts as in effect.
extern "C" void core_daylight_set(uint32_t in_effect) {
    zel::kernel_daylight_set(zel::attached_kernel(), in_effect != 0);
}
