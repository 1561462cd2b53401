/*
 * Takes and gives the lock by compare-and-swap on the owner word, with takers sleeping on that
 * word in slices.
 */
#include "kernel_lock.h"

#include "emu/plumbing/futex.h"
#include "emu/plumbing/lock_owner.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace zel {

namespace {

constexpr uint64_t kDeadOwnerCheckNs = 10'000'000; // 10 ms

uint32_t self_tid() {
    return static_cast<uint32_t>(syscall(SYS_gettid));
}

} // namespace

void kernel_lock_take(kernel_lock& lock) {
    const uint32_t me = self_tid();
    const timespec slice = ns_to_timespec(kDeadOwnerCheckNs);
    for (;;) {
        uint32_t cur = 0;
        // On failure `cur` receives the owner seen, which the sleep and the takeover below both
        // compare against.
        if (lock.owner.compare_exchange_strong(cur, me, std::memory_order_acquire))
            return;
        lock.waiters.fetch_add(1);
        const bool woken = futex_wait(&lock.owner, cur, &slice);
        lock.waiters.fetch_sub(1);
        // The last compare-and-swap lets just one of several takers replace the dead owner; the
        // others go round again.
        if (!woken && lock.owner.load() == cur && lock_owner_dead(cur, &lock.owner) &&
            lock.owner.compare_exchange_strong(cur, me, std::memory_order_acquire))
            return;
    }
}

void kernel_lock_give(kernel_lock& lock) {
    lock.owner.store(0); // seq_cst: ordered before the look at `waiters`
    if (lock.waiters.load() != 0)
        futex_wake(&lock.owner, 1);
}

} // namespace zel
