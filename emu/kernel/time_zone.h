// The time zone the kernel keeps: the TIME_ZONE_INFORMATION record last
// written and whether daylight saving is in effect. Both persist in the
// registry hive, under
//
//   HKEY_LOCAL_MACHINE\Time Zones\Current
//     "Information"       REG_BINARY, the 172-byte record as written
//     "DaylightInEffect"  REG_DWORD, 1 or 0
//
// and are read from there at the first use of each boot. A value that is
// absent, or of the wrong size, counts as UTC (a record of zeros) and
// standard time. Writes go to the hive and, once the hive has committed
// them, to the kernel's copy, so that every process sees them at once, the
// copy takes the writes of several processes in the order the hive does
// (time_zone_state's tickets), and a write the hive did not take (a full
// disk, a damaged hive) leaves the copy as it was: the two never disagree.
// Such a write is logged and counted (write_failures.h). Like every
// registry write they are durable once the registry is flushed.
//
// Lock order: the hive (its write transaction) before the zone's lock;
// never the other way round. None of these is called with the library's
// interrupt lock held.
#ifndef ZEL_EMU_KERNEL_TIME_ZONE_H
#define ZEL_EMU_KERNEL_TIME_ZONE_H

#include "kernel_context.h"
#include "platform/core_clock.h"

namespace zel {

inline constexpr const char* kTimeZoneInformation = "Information";
inline constexpr const char* kTimeZoneDaylight = "DaylightInEffect";

// TIME_ZONE_ID_STANDARD or TIME_ZONE_ID_DAYLIGHT with the record in `out`;
// TIME_ZONE_ID_UNKNOWN, `out` untouched, when no handset is booted or the
// hive cannot be read.
uint32_t kernel_time_zone_read(const kernel_context& ctx, TIME_ZONE_INFORMATION& out);
// False, nothing changed, when no handset is booted or the hive cannot be
// written (there is none, or an error).
bool kernel_time_zone_write(const kernel_context& ctx, const TIME_ZONE_INFORMATION& in);
// The kernel takes the state also where there is no hive yet; nothing
// changes when the hive cannot be read or does not take the write.
void kernel_daylight_set(const kernel_context& ctx, bool in_effect);

} // namespace zel

#endif
