// The segment's `kernel_misc` region: the platform clock and the time zone
// the kernel keeps (platform_clock.h, time_zone.h), the writes that did
// not take (write_failures.h), and the marks the time service's work
// leaves for a command outside to wait on. Zero at every boot.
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
// boot. Every field is read and written under `lock`. Each write takes a
// ticket inside its hive transaction, so tickets follow the order of the
// hive's commits; once its commit has succeeded it applies its value only
// when no later commit's value is in the copy already.
struct time_zone_state {
    kernel_lock lock;
    uint32_t loaded;                       // 1 once `info` and `daylight` hold the hive's
    uint32_t daylight;                     // 1 while daylight saving is in effect
    uint32_t issued;                       // the last ticket handed to a write
    uint32_t info_ticket, daylight_ticket; // of the write each field holds
    TIME_ZONE_INFORMATION info;
};

struct write_failure_state {
    kernel_lock lock;
    std::atomic<uint32_t> count; // written under `lock`
    char last[512];              // the last one's words, ended by a zero
};

// Counts that only grow, each bumped once a step of the time service's work
// on something handed to it from outside has happened, so that a command
// can wait for that step rather than guess how long it takes (`zeltime nitz
// --wait`): a thread of the handset kept from the processor is then waited
// for, never raced.
struct time_service_marks {
    std::atomic<uint32_t> zone_writes;   // time-zone records written (kernel_time_zone_write)
    std::atomic<uint32_t> radio_notices; // network time records the radio layer's callback
                                         // has returned from
    std::atomic<uint32_t> sleeps;        // sleeps on the sleep clock whose end is fixed
};

struct kernel_misc_area {
    platform_clock_state clock;
    time_zone_state zone;
    write_failure_state failures;
    time_service_marks marks;
};
static_assert(sizeof(kernel_misc_area) <= kKernelMiscSize, "fits the kernel_misc region");

inline kernel_misc_area& kernel_misc_of(handset_segment& seg) {
    return *reinterpret_cast<kernel_misc_area*>(seg.kernel_misc);
}

} // namespace zel

#endif
