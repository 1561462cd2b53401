// Waiting for a handset's process to open a named event before it is
// signalled. A signal of an event that no process has open ends with the
// signaller's handle, unseen; the time event thread opens its three events
// a moment after the start-up has started it, so a command run just after
// `zeltime boot` could otherwise signal into nothing.
#ifndef ZEL_TOOLS_DRIVE_EVENT_HOLDER_H
#define ZEL_TOOLS_DRIVE_EVENT_HOLDER_H

#include "emu/plumbing/handset_segment.h"

#include <chrono>
#include <string>

namespace zel::drive {

// Whether a process of the handset has the event `name` open, looking
// every millisecond for up to `patience` until one has.
bool event_held_within(zel::handset_segment& seg, const std::u16string& name,
                       std::chrono::milliseconds patience);

// Whether `name` is one of the time event thread's three events.
bool is_time_event(const std::string& name);

} // namespace zel::drive

#endif
