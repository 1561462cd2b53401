// The host bodies of the interrupt lock's fast paths, inline: every time
// query takes and releases the lock, and out of line each would be a call
// with its own loads of the segment and the thread id. Taking a free lock
// is one compare-and-swap, releasing it one exchange (and an add to the
// count of releases beside the word, on the same line); everything else (a
// nested taking, spinning and sleeping, the first thread-id lookup, the
// wake) is platform/host/vek_lock.cpp's, out of line. Included by vek.h.
#ifndef ZEL_PLATFORM_HOST_VEK_LOCK_INLINE_H
#define ZEL_PLATFORM_HOST_VEK_LOCK_INLINE_H

#include "handset_segment.h"

#include <atomic>
#include <stdint.h>

namespace zel::int_lock_word {

inline constexpr uint32_t kOwnerMask = kLockOwnerMask; // the owner's thread id
inline constexpr uint32_t kWaiters = kLockWaiters;     // a taker sleeps on the word

// This thread's id, 0 until first looked up (and again in a forked child).
extern __thread uint32_t t_tid __attribute__((tls_model("initial-exec")));
uint32_t fetch_tid();
// The lock was not free (`seen`): 1 when `me` holds it already, else waits
// for it and returns 0.
uint32_t lock_contended(std::atomic<uint32_t>& w, uint32_t seen, uint32_t me);
void wake_one(std::atomic<uint32_t>& w);

[[gnu::always_inline]] inline uint32_t self_tid() {
    const uint32_t tid = t_tid;
    return __builtin_expect(tid != 0, 1) ? tid : fetch_tid();
}

[[gnu::always_inline]] inline int_lock& lock() { return zel::segment()->lock; }
[[gnu::always_inline]] inline std::atomic<uint32_t>& word() { return lock().word; }

} // namespace zel::int_lock_word

[[gnu::always_inline]] static inline uint32_t vek_int_lock(void) {
    using namespace zel::int_lock_word;
    std::atomic<uint32_t>& w = word();
    const uint32_t me = self_tid();
    uint32_t cur = 0;
    if (__builtin_expect(w.compare_exchange_strong(cur, me, std::memory_order_acquire,
                                                   std::memory_order_relaxed),
                         1))
        return 0;
    return lock_contended(w, cur, me);
}

[[gnu::always_inline]] static inline void vek_int_free(void) {
    using namespace zel::int_lock_word;
    zel::int_lock& l = lock();
    std::atomic<uint32_t>& w = l.word;
    if ((w.load(std::memory_order_relaxed) & kOwnerMask) != self_tid())
        return; // not the holder: never release another thread's stretch
    // Only the holder writes the count, so a plain increment does; the
    // exchange publishes it before the word reads free.
    l.releases.store(l.releases.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (__builtin_expect(w.exchange(0, std::memory_order_release) & kWaiters, 0))
        wake_one(w);
}

#endif
