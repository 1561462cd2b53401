// The segment's `kernel_misc` region: the platform clock and the time zone
// the kernel keeps (platform_clock.h, time_zone.h). Zero at every boot.
#ifndef ZEL_EMU_KERNEL_KERNEL_MISC_H
#define ZEL_EMU_KERNEL_KERNEL_MISC_H

#include "emu/plumbing/handset_segment.h"
#include "kernel_lock.h"
#include "platform/core_clock.h"

#include <atomic>
#include <cstdint>

namespace zel {

// The clock reads host UTC at boot + the sleep clock's time line + offset.
struct platform_clock_state {
    std::atomic<int64_t> offset_ms; // moved by every set; 0 at boot
};

// A copy of the hive's time zone, read from the hive at the first use of a
// boot. Every field is read and written under `lock`.
struct time_zone_state {
    kernel_lock lock;
    uint32_t loaded;   // 1 once `info` and `daylight` hold the hive's
    uint32_t daylight; // 1 while daylight saving is in effect
    TIME_ZONE_INFORMATION info;
};

struct kernel_misc_area {
    platform_clock_state clock;
    time_zone_state zone;
};
static_assert(sizeof(kernel_misc_area) <= kKernelMiscSize, "fits the kernel_misc region");

inline kernel_misc_area& kernel_misc_of(handset_segment& seg) {
    return *reinterpret_cast<kernel_misc_area*>(seg.kernel_misc);
}

} // namespace zel

#endif
