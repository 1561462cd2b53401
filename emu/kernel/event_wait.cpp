// Set and wait for any of several: no lock, compare-and-swap on each
// event's state word, and one futex word (`wakes`) for every waiter.
//
// The order that makes a set never missed: a waiter counts itself in
// `waiters`, then reads `wakes`, then looks at the events, then sleeps only
// while `wakes` is what it read; a setter signals the event, then bumps
// `wakes`, then wakes sleepers when `waiters` is not 0. (Sequentially
// consistent atomics throughout, so that the two sides' first steps are
// ordered.)
#include "emu/plumbing/futex.h"
#include "event_namespace.h"
#include "platform/core_events.h"

namespace zel {

namespace {

// A slice of a timed wait when the sleep clock is not running live: the
// count only moves when the board sets it, and this waiter sleeps on the
// events' word, so it looks at the clock this often.
constexpr uint64_t kStillClockSliceNs = 10'000'000; // 10 ms
constexpr uint64_t kMaxSliceNs = 1'000'000'000;

struct wait_target {
    std::atomic<uint32_t>* state;
    uint32_t generation;
};

uint32_t generation_of(uint32_t state) {
    return (state >> 1) & 0xFFFFu;
}

bool resolve(event_namespace& ns, kernel_handle handle, wait_target& out) {
    event_handle_slot* h = event_handle_of(ns, handle);
    if (!h)
        return false;
    const uint32_t object = h->object.load();
    out = {&ns.objects[object >> 16].state, object & 0xFFFFu};
    return true;
}

// 1: took the signal; 0: not signalled; -1: the event is gone.
int take(const wait_target& t) {
    uint32_t s = t.state->load();
    for (;;) {
        if (generation_of(s) != t.generation)
            return -1;
        if (!(s & 1u))
            return 0;
        if (t.state->compare_exchange_weak(s, s & ~1u))
            return 1;
    }
}

// How long to sleep before looking at a deadline on the time line again.
timespec slice_until(const sleep_clock_page& clock, uint64_t deadline) {
    const uint64_t now = clock.timeline.load();
    const bool live = clock.mode.load() == clock_mode::live && (clock.control.load() & kTickEnable);
    uint64_t ns = live ? (deadline - now) * 1'000'000'000 / kTickRate +
                             uint64_t{clock.update_period_us} * 1000
                       : kStillClockSliceNs;
    return ns_to_timespec(ns < kMaxSliceNs ? ns : kMaxSliceNs);
}

bool arguments_fail(uint32_t count, const wait_target* targets, uint32_t& error) {
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t j = 0; j < i; ++j)
            if (targets[i].state == targets[j].state) {
                error = ERROR_INVALID_PARAMETER;
                return true;
            }
    return false;
}

} // namespace

bool kernel_event_set(handset_segment& seg, kernel_handle handle, uint32_t& error) {
    event_namespace& ns = events_of(seg);
    wait_target t;
    if (!resolve(ns, handle, t)) {
        error = ERROR_INVALID_HANDLE;
        return false;
    }
    uint32_t s = t.state->load();
    do {
        if (generation_of(s) != t.generation) {
            error = ERROR_INVALID_HANDLE; // released by another thread meanwhile
            return false;
        }
    } while (!(s & 1u) && !t.state->compare_exchange_weak(s, s | 1u));
    ns.wakes.fetch_add(1);
    if (ns.waiters.load() != 0)
        futex_wake(&ns.wakes, 0x7FFFFFFF);
    error = ERROR_SUCCESS;
    return true;
}

uint32_t kernel_wait_any(handset_segment& seg, uint32_t count, const kernel_handle* handles,
                         uint32_t timeout_ms, uint32_t& error) {
    event_namespace& ns = events_of(seg);
    if (count == 0 || count > kWaitMaxObjects || !handles) {
        error = ERROR_INVALID_PARAMETER;
        return kWaitFailed;
    }
    wait_target targets[kWaitMaxObjects];
    for (uint32_t i = 0; i < count; ++i)
        if (!resolve(ns, handles[i], targets[i])) {
            error = ERROR_INVALID_HANDLE;
            return kWaitFailed;
        }
    if (arguments_fail(count, targets, error)) // the same handle, or two of one event
        return kWaitFailed;
    const bool forever = timeout_ms == kWaitInfinite;
    const uint64_t deadline = seg.clock.timeline.load() + ms_to_ticks(timeout_ms);
    uint32_t result = kWaitTimeout;
    error = ERROR_SUCCESS;
    ns.waiters.fetch_add(1);
    for (;;) {
        const uint32_t seen = ns.wakes.load();
        uint32_t i = 0;
        int got = 0;
        for (; i < count && got == 0; ++i)
            got = take(targets[i]);
        if (got != 0) {
            result = got > 0 ? kWaitObject0 + i - 1 : kWaitFailed;
            error = got > 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
            break;
        }
        if (!forever && seg.clock.timeline.load() >= deadline)
            break;
        const timespec slice = forever ? timespec{} : slice_until(seg.clock, deadline);
        futex_wait(&ns.wakes, seen, forever ? nullptr : &slice);
    }
    ns.waiters.fetch_sub(1);
    return result;
}

} // namespace zel
