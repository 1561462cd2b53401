// Named events, the platform clock and the time zone of a handset, worked
// on from outside it: this process acts on the handset's kernel as one more
// process of it (the kernel's handlers run in the caller), with the segment
// it maps once a call (mapped_segment.h), and its log and hive reached
// through the directory's handle; the kernel's handles it makes are its
// own and released before each call returns.
#ifndef ZEL_TOOLS_DRIVE_KERNEL_SESSION_H
#define ZEL_TOOLS_DRIVE_KERNEL_SESSION_H

#include "emu/view/handset_status.h"
#include "failure.h"
#include "mapped_segment.h"
#include "platform/core_clock.h"

#include <cstdint>
#include <string>

namespace zel::drive {

// Creates or opens the event `name` of the handset in `dir`, signals it and
// lets it go. False when no process of the handset had it open: the signal
// then went with it. One of the time event thread's events, once the
// start-up has started that thread, is first given a moment to be opened
// (event_holder.h). Fails (argument) for a name the namespace refuses.
bool event_signal(const mapped_segment& mapped, const std::string& name);
// The same, with the segment mapped for this one call.
bool event_signal(const zel::dir_handle& dir, const std::string& name);

// Sets the platform clock (universal time) to the date `text` as the user
// would, then signals TimeAtomSetUserTimeEvent as event_signal does; false
// when no process of the handset had the event open (a board-only handset). Fails (argument)
// for text that is not a date the clock can be set to, and, before
// anything is changed, where the time service could not hand the time to
// the modem (time_service_check); and, with the clock set, when a write
// of the handset failed meanwhile (its note in the log, say, on a full
// disk: require_no_failed_write_since). `status`, when given, gets the
// handset's status as the check read it.
bool user_time_set(const zel::dir_handle& dir, const std::string& text,
                   zel::handset_status* status = nullptr);

struct rtc_reading {
    SYSTEMTIME clock; // universal time
    int32_t bias;     // minutes; universal time = local time + bias
    bool daylight;    // daylight saving in effect
};
rtc_reading rtc_read(const zel::dir_handle& dir);

} // namespace zel::drive

#endif
