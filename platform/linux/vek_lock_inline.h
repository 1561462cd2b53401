// This host's bodies of the interrupt lock's fast paths, inline: every time
// query takes and releases the lock, and out of line each would be a call
// with its own loads of the segment and the thread id. Taking a free lock
// is one compare-and-swap, releasing it a plain store; everything else (a
// nested taking, spinning and sleeping, the first thread-id lookup, a
// release that wakes) is vek_lock.cpp's, out of line, reached through the calls declared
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
// Releases a word of the caller's that carries a mark, and wakes a sleeper
// when one is marked.
void vek_int_free_marked(std::atomic<uint32_t>* word);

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

// A word that is exactly the caller's id (no sleeper marked, no mark of the
// board's watch) is released by a plain store, with no locked instruction;
// anything else by vek_int_free_marked. A sleeper that marks the word
// between the load and the store loses that release's wake, which is why
// sleepers wait in short bounded slices (vek_lock.cpp).
[[gnu::always_inline]] static inline void vek_int_free(void) {
    std::atomic<uint32_t>& w = vek_int_lock_now.load(std::memory_order_acquire)->word;
    const uint32_t me = vek_self_thread_id();
    const uint32_t cur = w.load(std::memory_order_relaxed);
    if (__builtin_expect(cur == me, 1)) {
        w.store(0, std::memory_order_release);
        return;
    }
    if ((cur & vek_int_lock_owner_mask) == me)
        vek_int_free_marked(&w);
    // Otherwise not the holder: never release another thread's stretch.
}

#endif
