// The interrupt lock on the host: one futex word in the handset segment,
// shared by every thread of every process.
//
// The word holds the owner's thread id (low 30 bits) and kWaiters while some
// taker sleeps on it. Taking a free lock is one compare-and-swap, with no
// system call; a taken lock is spun on briefly (the stretches it guards are
// a few loads), then slept on. Releasing a word that is only the owner's id
// is a plain store of 0: on a time query the take's compare-and-swap is the
// one locked instruction. A word with kWaiters (or the board's watch mark)
// is released by an exchange, which wakes one sleeper when kWaiters says
// there is one; a woken taker competes with newcomers, so a holder that
// sleeps or is preempted never starts a convoy.
//
// The plain store can lose a wake: a taker that sets kWaiters between the
// release's load of the word and its store goes to sleep on a word that
// no release will look at again. That taker has just set the mark, so
// every sleeper waits in bounded slices that start short (kFirstSliceNs)
// and double while the word stays the same: a lost wake costs at most the
// first slice, while a sleeper behind a long hold still looks only every
// kLastSliceNs. Any other sleeper is covered by the one that set the mark:
// it takes the lock with kWaiters kept, or marks the word again, and its
// release wakes the next. The stress of lost wakes is
// tests/platform/vek_lock_wake_test.cpp.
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
// debugger). Once a sleeper has seen the word unchanged for
// kDeadHolderCheckNs, it judges the owner by lock_owner_dead (lock_owner.h)
// after every slice: one that is gone, a zombie included, or that is no
// thread of this handset's processes, is taken over; a stopped one is
// waited for. The board's watch marks a hold it has seen with kLockWatched
// in the word (handset_segment.h); every release clears the mark with the
// rest of the word, so the watch tells one long hold from many short ones
// while the fast paths neither read a clock nor write anything more.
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
// The first slice is the most a lost wake costs. Not shorter: a sleeper
// that keeps waking from its time-outs is, once woken for real, run later
// by the scheduler than one that slept through (on a loaded host the
// hand-over's p99.9 measured 0.1 to 2.6 ms with 200 µs, 0.04 to 0.5 ms
// with 1 ms; bench_lock_wake.cpp).
constexpr uint64_t kFirstSliceNs = 1'000'000;       // 1 ms
constexpr uint64_t kLastSliceNs = 10'000'000;       // 10 ms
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

// Takes the lock over from a dead owner named by `cur`; false when the
// owner lives, or the word changed meanwhile.
bool take_over(std::atomic<uint32_t>& w, uint32_t cur, uint32_t mine) {
    if (w.load(std::memory_order_relaxed) != cur || !zel::lock_owner_dead(cur & kOwnerMask, &w) ||
        !w.compare_exchange_strong(cur, mine, std::memory_order_acquire))
        return false;
    zel::int_lock& lock = zel::segment()->lock;
    lock.last_dead_owner.store(cur & kOwnerMask, std::memory_order_relaxed);
    lock.recoveries.fetch_add(1, std::memory_order_release);
    return true;
}

[[gnu::noinline]] void lock_slow(std::atomic<uint32_t>& w, uint32_t me) {
    if (try_spin(w, me))
        return;
    // From here on this taker may have slept, so it keeps kWaiters set when
    // it takes the lock: another sleeper may still be there.
    const uint32_t mine = me | kWaiters;
    uint32_t slept_on = 0;  // the word of the last slice
    uint64_t slice_ns = 0;  // the next slice on that word
    uint64_t unchanged = 0; // how long the slices on it have lasted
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
        if (cur != slept_on) { // a new hold, or a mark just set: its wake may be lost
            slept_on = cur;
            slice_ns = kFirstSliceNs;
            unchanged = 0;
        }
        const timespec slice = zel::ns_to_timespec(slice_ns);
        if (zel::futex_wait(&w, cur, &slice))
            continue;
        unchanged += slice_ns;
        slice_ns = slice_ns * 2 < kLastSliceNs ? slice_ns * 2 : kLastSliceNs;
        if (unchanged >= kDeadHolderCheckNs && take_over(w, cur, mine))
            return;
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

// The owner checked the word is its own; only marks can land on it now.
extern "C" [[gnu::noinline]] void vek_int_free_marked(std::atomic<uint32_t>* w) {
    if (w->exchange(0, std::memory_order_release) & kWaiters)
        zel::futex_wake(w, 1);
}
