// The interrupt lock on the host: one futex word in the handset segment,
// shared by every thread of every process.
//
// The word holds the owner's thread id (low 30 bits) and kWaiters while some
// taker sleeps on it. Taking a free lock is one compare-and-swap, with no
// system call; a taken lock is spun on briefly (the stretches it guards are
// a few loads), then slept on. Release clears the word and wakes one
// sleeper only when kWaiters says there is one; a woken taker competes with
// newcomers, so a holder that sleeps or is preempted never starts a convoy.
//
// Under contention the cost is the word's cache line moving between cores,
// not the stretches: every look by a spinner and every change of holder
// takes the line across. Spinners therefore wait before their first look
// and back off between looks, so that a thread that takes the lock again at
// once (queries in a row) keeps the line for a run of stretches and the
// lock changes hands far less often than it is taken (bench/RESULTS.md has
// the figures). A spinner looks kSpinRounds times, over about 30 µs, before
// it sleeps.
//
// A holder can die holding it (SIGKILL), or be stopped (SIGSTOP, a
// debugger). Sleepers therefore sleep in slices of kDeadHolderCheck; after
// a slice in which the word did not change they judge the owner by
// lock_owner_dead (lock_owner.h): one that is gone, a zombie included, or
// that is no thread of this handset's processes, is taken over; a stopped
// one is waited for. The board's watch marks a hold it has seen with
// kLockWatched in the word (handset_segment.h); every release clears the
// mark with the rest of the word, so the watch tells one long hold from
// many short ones while the fast paths neither read a clock nor write
// anything more.
#include "attach.h"
#include "emu/plumbing/futex.h"
#include "emu/plumbing/lock_owner.h"
#include "platform/vek.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

static_assert(offsetof(zel::int_lock, word) == offsetof(vek_int_lock_words, word));
static_assert(zel::kLockOwnerMask == vek_int_lock_owner_mask &&
              zel::kLockWaiters == vek_int_lock_waiters);

std::atomic<vek_int_lock_words*> vek_int_lock_now{nullptr};
__thread uint32_t vek_thread_id __attribute__((tls_model("initial-exec")));

// The slow paths stay out of line (and out of the way of the fast ones):
// inlined, their register saves would run on every free taking and release.
extern "C" [[gnu::noinline, gnu::cold]] uint32_t vek_thread_id_fetch(void) {
    vek_thread_id = static_cast<uint32_t>(syscall(SYS_gettid));
    return vek_thread_id;
}

namespace {

constexpr uint32_t kOwnerMask = zel::kLockOwnerMask;
constexpr uint32_t kWaiters = zel::kLockWaiters;

// The lock the fast paths take follows the process's attachment.
void lock_follows(zel::handset_segment& seg) {
    vek_int_lock_now.store(reinterpret_cast<vek_int_lock_words*>(&seg.lock),
                           std::memory_order_release);
}
[[maybe_unused]] const bool g_watched = (zel::attach_watch({lock_follows, nullptr}), true);

// Pauses before the first look, doubling to kMaxPauses between later ones:
// 992 pauses in all. A pause takes about 29 ns on the machine of
// bench/RESULTS.md (it is the CPU's to choose, from a few ns to about 40),
// so the first look comes about 1 µs after the failed take and the spinner
// sleeps after about 30 µs.
constexpr int kSpinRounds = 6;
constexpr int kFirstPauses = 32;
constexpr int kMaxPauses = 256;
constexpr uint64_t kDeadHolderCheckNs = 10'000'000; // 10 ms

// A forked child's one thread inherits the forking thread's cached id.
void forget_tid_in_child() {
    vek_thread_id = 0;
}
[[maybe_unused]] const int g_atfork = pthread_atfork(nullptr, nullptr, forget_tid_in_child);

// The processor's hint that this is a spin-wait: pause on x86, yield on
// ARM; nothing where no such hint is known.
inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__arm__) || defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Waits, then looks; a look that finds the word free tries to take it.
// Backing off exponentially also spreads the spinners' looks, so that a
// release is not met by all their compare-and-swaps at once.
bool try_spin(std::atomic<uint32_t>& w, uint32_t me) {
    int pauses = kFirstPauses;
    for (int round = 0; round < kSpinRounds; ++round) {
        for (int p = 0; p < pauses; ++p)
            cpu_relax();
        uint32_t cur = w.load(std::memory_order_relaxed);
        if (cur == 0 &&
            w.compare_exchange_weak(cur, me, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
        if (pauses < kMaxPauses)
            pauses <<= 1;
    }
    return false;
}

[[gnu::noinline]] void lock_slow(std::atomic<uint32_t>& w, uint32_t me) {
    if (try_spin(w, me))
        return;
    // From here on this taker may have slept, so it keeps kWaiters set when
    // it takes the lock: another sleeper may still be there.
    const uint32_t mine = me | kWaiters;
    const timespec slice = zel::ns_to_timespec(kDeadHolderCheckNs);
    for (;;) {
        uint32_t cur = w.load(std::memory_order_relaxed);
        if (cur == 0) {
            if (w.compare_exchange_strong(cur, mine, std::memory_order_acquire))
                return;
            continue;
        }
        if (!(cur & kWaiters) &&
            !w.compare_exchange_strong(cur, cur | kWaiters, std::memory_order_relaxed))
            continue;
        cur |= kWaiters;
        if (zel::futex_wait(&w, cur, &slice))
            continue;
        if (w.load(std::memory_order_relaxed) == cur &&
            zel::lock_owner_dead(cur & kOwnerMask, &w) &&
            w.compare_exchange_strong(cur, mine, std::memory_order_acquire)) {
            zel::int_lock& lock = zel::segment()->lock;
            lock.last_dead_owner.store(cur & kOwnerMask, std::memory_order_relaxed);
            lock.recoveries.fetch_add(1, std::memory_order_release);
            return;
        }
    }
}

} // namespace

extern "C" [[gnu::noinline]] uint32_t vek_int_lock_contended(std::atomic<uint32_t>* w,
                                                             uint32_t seen, uint32_t me) {
    if ((seen & kOwnerMask) == me)
        return 1; // nested: the outer stretch keeps the lock
    lock_slow(*w, me);
    return 0;
}

extern "C" [[gnu::noinline]] void vek_int_free_wake(std::atomic<uint32_t>* w) {
    zel::futex_wake(w, 1);
}
