/*
 * Waiters sleep on the clock page's change count as a futex, with a time limit worked out from the
 * remaining ticks, and look at the time line again after each return.
 */
#include "sleep_clock_wait.h"

#include "attach.h"
#include "emu/plumbing/futex.h"

namespace zel {

uint64_t clock_timeline() {
    return segment()->clock.timeline.load(std::memory_order_acquire);
}

uint32_t clock_changes() {
    return segment()->clock.changes.load(std::memory_order_acquire);
}

void clock_wait(uint32_t seen, uint64_t deadline) {
    sleep_clock_page& clock = segment()->clock;
    const uint64_t now = clock_timeline();
    if (now >= deadline)
        return;
    uint64_t ns = 1'000'000'000;
    // A clock that is not running gives no basis for an estimate, so the limit stays at one
    // second.
    const bool running = clock.mode.load() == clock_mode::live &&
                         (clock.control.load(std::memory_order_relaxed) & kTickEnable);
    if (running) {
        // The board publishes the count once per update period, so a
        // deadline is seen up to one period late.
        const uint64_t left = (deadline - now) * 1'000'000'000 / kTickRate;
        if (left < ns)
            ns = left + clock.update_period_us * 1000u;
    }
    const timespec limit = ns_to_timespec(ns);
    futex_wait(&clock.changes, seen, &limit);
}

void clock_wait_until(uint64_t deadline) {
    for (;;) {
        // Read before the time line: a change landing in between leaves `seen` outdated, and the
        // futex wait returns at once.
        const uint32_t seen = clock_changes();
        if (clock_timeline() >= deadline)
            return;
        clock_wait(seen, deadline);
    }
}

void clock_kick_all() {
    sleep_clock_page& clock = segment()->clock;
    clock.changes.fetch_add(1, std::memory_order_acq_rel);
    futex_wake(&clock.changes, 0x7FFFFFFF);
}

} // namespace zel
