// Handset time integration: the time event thread, which serves the three
// named time events of the handset, and the platform clock's time as a
// stamp.
//
//   settings.cpp           time_settings_read, time_settings_notify (settings.h)
//   time_event_thread.cpp  time_event_thread, time_stamp_from_clock
//   nitz.h                 network time through the radio interface layer
//
// The thread is per system: the start-up starts it once, in the driver's
// process, as the executive-layer task TIME_EVENT_PRIORITY with
// time_event_task as its record, and it runs for the system's life.
#ifndef ZEL_HANDSET_HANDSET_H
#define ZEL_HANDSET_HANDSET_H

#include "platform/vek.h"
#include "zel_time.h"

#include <stdint.h>

#define TIME_EVENT_PRIORITY 179u

// The events in the order of the wait: the wait's result is the index.
#define TIME_EVENT_REGISTRY_UPDATED 0u // settings changed: read them, send the notice
#define TIME_EVENT_REGISTRY_FLUSH 1u   // flush HKEY_CURRENT_USER
#define TIME_EVENT_SET_USER_TIME 2u    // the user set the clock: hand it to the modem
#define TIME_EVENT_COUNT 3u

// How long event 2 waits before it reads the clock, so that whoever set
// the clock and then signalled has finished with it.
#define TIME_EVENT_SET_USER_TIME_DELAY_MS 50u

// The names, by index (platform/time_events.h).
extern const char16_t* const time_event_names[TIME_EVENT_COUNT];

// The thread's task record, in this process.
extern vek_task time_event_task;

// The task's entry; the parameter is not used. Returns only when an event
// cannot be made, after releasing those it made.
void time_event_thread(uint32_t parameter);

// The platform clock (universal time) as a stamp of whole seconds: the
// milliseconds are dropped, bits 15..0 are zero.
void time_stamp_from_clock(time_stamp* out);

#endif
