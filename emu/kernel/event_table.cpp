// Create-or-open and release: the namespace's tables, under the kernel lock.
#include "event_namespace.h"
#include "platform/core_events.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace zel {

namespace {

constexpr uint64_t kOpen = 1;

uint64_t self_pid() {
    return static_cast<uint64_t>(getpid());
}

uint32_t generation_of(uint32_t state) {
    return (state >> 1) & 0xFFFFu;
}

bool process_exists(uint32_t pid) {
    // Signal 0 delivers nothing and only tests the pid. A failure other than ESRCH, such as EPERM,
    // still means that the process exists.
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

bool name_is(const event_object& o, const char16_t* name, uint32_t units) {
    // A freed slot may still hold old name text, so `refs` decides first whether the slot counts.
    return o.refs > 0 && o.name_units == units &&
           std::memcmp(o.name, name, units * sizeof(char16_t)) == 0;
}

event_object* find(event_namespace& ns, const char16_t* name, uint32_t units) {
    // Unnamed events also have `name_units` 0 and would all match each other here, so an open
    // without a name must find nothing and get an event of its own.
    if (units == 0)
        return nullptr;
    for (event_object& o : ns.objects)
        if (name_is(o, name, units))
            return &o;
    return nullptr;
}

event_object* free_object(event_namespace& ns) {
    for (event_object& o : ns.objects)
        if (o.refs == 0)
            return &o;
    return nullptr;
}

event_handle_slot* free_handle(event_namespace& ns) {
    for (event_handle_slot& h : ns.handles)
        if (!(h.owner.load() & kOpen))
            return &h;
    return nullptr;
}

// With the lock held. The slot's generation moves on, so that every stale
// handle value and every look at the old state word fails from now on.
void release(event_namespace& ns, event_handle_slot& h) {
    const uint64_t owner = h.owner.load();
    h.owner.store(owner & 0xFFFF0000u); // keeps the generation, clears pid and open
    event_object& o = ns.objects[h.object.load() >> 16];
    if (o.refs > 0 && --o.refs == 0) {
        o.name_units = 0;
        // The signal is dropped along with the old generation: state 7 (generation 3, signalled)
        // becomes 8 (generation 4, not signalled). The generation wraps to 0 after 0xFFFF.
        o.state.store(((generation_of(o.state.load()) + 1) & 0xFFFFu) << 1);
    }
}

// With the lock held: releases the handles of processes that are gone.
void reclaim_dead(event_namespace& ns) {
    const uint64_t me = self_pid();
    for (event_handle_slot& h : ns.handles) {
        const uint64_t owner = h.owner.load();
        const auto pid = static_cast<uint32_t>(owner >> 32);
        if ((owner & kOpen) && pid != me && !process_exists(pid))
            release(ns, h);
    }
}

// With the lock held: a new event in a free slot, or null when none is.
event_object* make(event_namespace& ns, const char16_t* name, uint32_t units, bool initial) {
    event_object* o = free_object(ns);
    if (!o) {
        // Dead processes are looked for only when the table is full. The second search can still
        // fail, since an event stays while a living process has a handle on it.
        reclaim_dead(ns);
        o = free_object(ns);
    }
    if (!o)
        return nullptr;
    o->name_units = static_cast<uint16_t>(units);
    std::memcpy(o->name, name, units * sizeof(char16_t));
    // The generation left by the last free is kept, so handles on the slot's former event do not
    // fit the new one. `refs` is still 0 here: the slot counts as free until open_handle takes the
    // first reference, so both must happen under one hold of the lock.
    const uint32_t state = o->state.load() & ~1u;
    o->state.store(initial ? state | 1u : state);
    return o;
}

// With the lock held: a handle of the calling process on `o`, whose
// reference it takes.
kernel_handle open_handle(event_namespace& ns, event_object& o) {
    event_handle_slot* h = free_handle(ns);
    if (!h) {
        reclaim_dead(ns);
        h = free_handle(ns);
    }
    if (!h)
        return 0;
    const uint32_t slot = static_cast<uint32_t>(h - ns.handles);
    const uint32_t object = static_cast<uint32_t>(&o - ns.objects);
    // A new generation for each allocation makes the values of earlier handles in this slot fail.
    // Slot 4 going from generation 1 to 2 gives the handle 0x20005.
    const uint64_t generation = ((h->owner.load() >> 16) + 1) & 0xFFFFu;
    ++o.refs;
    h->object.store(object << 16 | generation_of(o.state.load()));
    // Stored last, because this opens the slot: set and wait read it without the lock and must
    // find `object` already filled in.
    h->owner.store(self_pid() << 32 | generation << 16 | kOpen);
    return static_cast<kernel_handle>(generation << 16 | (slot + 1));
}

bool valid_name(const char16_t* name, uint32_t units) {
    // The length is checked before any unit is read. With 0 units the loop does not run, so `name`
    // may then be null.
    if (units > kEventNameUnits)
        return false;
    for (uint32_t i = 0; i < units; ++i)
        if (name[i] == u'\\')
            return false;
    return true;
}

} // namespace

uint32_t event_name_units(const char16_t* name) {
    uint32_t n = 0;
    // Stops at 261 at the latest, which is enough for valid_name to refuse the name as too long. A
    // null pointer gives 0, an unnamed event.
    while (name && n <= kEventNameUnits && name[n])
        ++n;
    return n;
}

event_handle_slot* event_handle_of(event_namespace& ns, kernel_handle handle) {
    // Handle 0 wraps to 0xFFFFFFFF here and is refused by the range check below.
    const uint32_t slot = (handle & 0xFFFFu) - 1;
    if (slot >= kEventHandles)
        return nullptr;
    event_handle_slot& h = ns.handles[slot];
    // One comparison tests pid, generation and open bit together; the handle's upper half already
    // sits where `owner` keeps the generation.
    const uint64_t expected = self_pid() << 32 | (handle & 0xFFFF0000u) | kOpen;
    return h.owner.load() == expected ? &h : nullptr;
}

kernel_handle kernel_event_open(handset_segment& seg, const char16_t* name, uint32_t units,
                                bool initial, uint32_t& error) {
    if (!valid_name(name, units)) {
        error = ERROR_INVALID_NAME;
        return 0;
    }
    event_namespace& ns = events_of(seg);
    // Held from the search to the new handle, so that two processes opening the same name at once
    // end up with one event.
    kernel_lock_held held(ns.lock);
    event_object* o = find(ns, name, units);
    const bool existed = o != nullptr;
    if (!o)
        o = make(ns, name, units, initial);
    const kernel_handle handle = o ? open_handle(ns, *o) : 0;
    if (!handle && o && !existed) // made, but no handle to hold it: it goes again
        o->name_units = 0;
    error = !handle ? ERROR_NOT_ENOUGH_MEMORY : existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
    return handle;
}

bool kernel_handle_close(handset_segment& seg, kernel_handle handle, uint32_t& error) {
    event_namespace& ns = events_of(seg);
    // The handle is checked under the lock, so of two threads closing it at once only one releases
    // the reference.
    kernel_lock_held held(ns.lock);
    event_handle_slot* h = event_handle_of(ns, handle);
    error = h ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    if (h)
        release(ns, *h);
    return h != nullptr;
}

bool kernel_event_look(handset_segment& seg, const char16_t* name, uint32_t units,
                       event_look& out) {
    event_namespace& ns = events_of(seg);
    // The lock keeps the name and `refs` steady, but a set or a wait may change the signal right
    // after this look.
    kernel_lock_held held(ns.lock);
    const event_object* o = find(ns, name, units);
    if (o)
        out = {o->refs, (o->state.load() & 1u) != 0};
    return o != nullptr;
}

} // namespace zel
