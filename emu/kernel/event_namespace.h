// The kernel object namespace: named auto-reset events shared by every
// process of the handset, in the segment's `events` region.
//
//   event_table.cpp  create-or-open, release, reclaiming a dead process's
//                    handles, and a look at one event (tests, tools)
//   event_wait.cpp   set, and wait for any of several
//
// Objects. A slot of `objects` is one event while `refs` (open handles of
// any process) is above 0; the last release frees it and its name. Its
// `state` word is the slot's generation (bumped at every free) shifted left
// by one, or-ed with the signalled bit, so that a set or a wait that meets
// a slot freed and reused since it looked fails its compare-and-swap
// instead of touching the newcomer.
//
// Handles. A slot of `handles` is one open handle: `owner` holds the pid
// of the process it belongs to, the slot's generation (bumped at every
// allocation) and bit 0 while open; `object` names the event's slot and
// generation. A handle value is 32 bits, as the platform's handles are:
// generation << 16 | slot + 1. It is honoured only when the slot's `owner`
// holds exactly the calling process's pid and that generation: a released
// handle, a handle of another process or a made-up value is refused, never
// followed.
//
// Locking. Allocating and freeing (create, open, release) run under
// `lock`, the kernel's lock. Set and wait take no lock: they check the
// handle's slot and work on the event's `state` word by compare-and-swap.
// Every set bumps `wakes`, the one futex word that all waiters of the
// handset sleep on (a waiter waits for several events at once, and a futex
// is one word); a setter wakes them only when `waiters` says one sleeps.
//
// A process that dies keeps its handles until the tables run out; then the
// handles of processes that no longer exist are released.
#ifndef ZEL_EMU_KERNEL_EVENT_NAMESPACE_H
#define ZEL_EMU_KERNEL_EVENT_NAMESPACE_H

#include "emu/plumbing/handset_segment.h"
#include "kernel_lock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zel {

inline constexpr uint32_t kEventObjects = 48;
inline constexpr uint32_t kEventHandles = 256;
inline constexpr uint32_t kEventNameUnits = 260; // longest name, UTF-16 units
inline constexpr uint32_t kWaitMaxObjects = 64;

inline constexpr uint32_t kWaitObject0 = 0;
inline constexpr uint32_t kWaitTimeout = 0x102;
inline constexpr uint32_t kWaitFailed = 0xFFFFFFFFu;
inline constexpr uint32_t kWaitInfinite = 0xFFFFFFFFu;

struct event_object {
    std::atomic<uint32_t> state; // generation (16 bits) << 1 | signalled
    uint16_t refs;               // under the lock
    uint16_t name_units;         // 0: no name (an unnamed event, or free)
    char16_t name[kEventNameUnits];
};

struct event_handle_slot {
    std::atomic<uint64_t> owner;  // pid << 32 | generation << 16 | 1 while open
    std::atomic<uint32_t> object; // object slot << 16 | object generation
    uint32_t reserved;
};

struct event_namespace {
    kernel_lock lock;
    std::atomic<uint32_t> wakes;
    std::atomic<uint32_t> waiters;
    alignas(64) event_object objects[kEventObjects];
    event_handle_slot handles[kEventHandles];
};
static_assert(sizeof(event_namespace) <= kEventsSize, "the namespace fits the events region");

inline event_namespace& events_of(handset_segment& seg) {
    return *reinterpret_cast<event_namespace*>(seg.events);
}

// A handle of the calling process: generation << 16 | slot + 1; never 0.
using kernel_handle = uint32_t;

// The kernel's calls. Results: a handle value (0 on failure), 1/0, or a
// wait result; `error` gets the platform's last-error code
// (platform/core_events.h), ERROR_SUCCESS on success.

// Creates or opens the event `name` (`units` long; 0 units: an unnamed
// event) for the calling process. `error` is ERROR_ALREADY_EXISTS when
// the name existed (`initial` is then ignored).
kernel_handle kernel_event_open(handset_segment& seg, const char16_t* name, uint32_t units,
                                bool initial, uint32_t& error);
bool kernel_handle_close(handset_segment& seg, kernel_handle handle, uint32_t& error);
bool kernel_event_set(handset_segment& seg, kernel_handle handle, uint32_t& error);
// Waits for any of `count` events, `timeout_ms` measured on the segment's
// sleep clock (kWaitInfinite: no limit; 0: a look).
uint32_t kernel_wait_any(handset_segment& seg, uint32_t count, const kernel_handle* handles,
                         uint32_t timeout_ms, uint32_t& error);

// Units of a null-terminated name, counted up to one past the longest.
uint32_t event_name_units(const char16_t* name);

// The event of a name as it is now, for tests and tools: false when no
// event has that name.
struct event_look {
    uint32_t refs;
    bool signalled;
};
bool kernel_event_look(handset_segment& seg, const char16_t* name, uint32_t units, event_look& out);

// Internal to the namespace's files: the handle's slot when `handle` is
// an open handle of the calling process, else null.
event_handle_slot* event_handle_of(event_namespace& ns, kernel_handle handle);

} // namespace zel

#endif
