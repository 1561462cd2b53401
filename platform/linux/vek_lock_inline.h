// This host's bodies of the interrupt lock's fast paths, inline: every time
// query takes and releases the lock, and out of line each would be a call
// with its own loads of the segment and the thread id. Taking a free lock
// is one compare-and-swap, releasing it one exchange; everything else (a
// nested taking, spinning and sleeping, the first thread-id lookup, the
// wake) is vek_lock.cpp's, out of line, reached through the calls declared
// here, which the executive layer exports for these bodies alone. Named by
// ZEL_PLATFORM_VEK_INLINE and included by vek.h.
#ifndef ZEL_PLATFORM_LINUX_VEK_LOCK_INLINE_H
#define ZEL_PLATFORM_LINUX_VEK_LOCK_INLINE_H

#include <atomic>
#include <stdint.h>

extern "C" {

// The lock as the fast paths see it: the words they use of the segment's
// lock record, at its offsets (vek_lock.cpp checks them). The word holds
// the owner's thread id and vek_int_lock_waiters while a taker sleeps on it
// (and a mark of the board's watch, which a release clears with the rest).
struct vek_int_lock_words {
    std::atomic<uint32_t> word;
};
inline constexpr uint32_t vek_int_lock_owner_mask = 0x3FFFFFFFu;
inline constexpr uint32_t vek_int_lock_waiters = 0x40000000u;

// The lock of the handset this process is attached to; it follows the
// process to another handset (host_reattach).
extern std::atomic<vek_int_lock_words*> vek_int_lock_now;
// This thread's id, 0 until first looked up (and again in a forked child).
extern __thread uint32_t vek_thread_id __attribute__((tls_model("initial-exec")));
uint32_t vek_thread_id_fetch(void);
// The lock was not free (`seen`): 1 when `me` holds it already, else waits
// for it and returns 0.
uint32_t vek_int_lock_contended(std::atomic<uint32_t>* word, uint32_t seen, uint32_t me);
void vek_int_free_wake(std::atomic<uint32_t>* word);

} // extern "C"

[[gnu::always_inline]] static inline uint32_t vek_self_thread_id(void) {
    const uint32_t tid = vek_thread_id;
    return __builtin_expect(tid != 0, 1) ? tid : vek_thread_id_fetch();
}

[[gnu::always_inline]] static inline uint32_t vek_int_lock(void) {
    std::atomic<uint32_t>& w = vek_int_lock_now.load(std::memory_order_acquire)->word;
    const uint32_t me = vek_self_thread_id();
    uint32_t cur = 0;
    if (__builtin_expect(w.compare_exchange_strong(cur, me, std::memory_order_acquire,
                                                   std::memory_order_relaxed),
                         1))
        return 0;
    return vek_int_lock_contended(&w, cur, me);
}

[[gnu::always_inline]] static inline void vek_int_free(void) {
    std::atomic<uint32_t>& w = vek_int_lock_now.load(std::memory_order_acquire)->word;
    if ((w.load(std::memory_order_relaxed) & vek_int_lock_owner_mask) != vek_self_thread_id())
        return; // not the holder: never release another thread's stretch
    if (__builtin_expect(w.exchange(0, std::memory_order_release) & vek_int_lock_waiters, 0))
        vek_int_free_wake(&w);
}

#endif
