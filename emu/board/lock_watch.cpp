#include "lock_watch.h"

#include "emu/clock/clock_anchor.h"
#include "emu/plumbing/handset_log.h"
#include "emu/view/lock_holder.h"

#include <chrono>

namespace zel {

namespace {

// A stopped holder is logged once it has held the lock this long.
constexpr int64_t kStoppedTellNs = 1'000'000'000;

int64_t mono_ns() {
    return static_cast<int64_t>(host_mono_ns());
}

std::string seconds(int64_t ns) {
    return tenths_text(ns / 1'000'000);
}

} // namespace

lock_watch::lock_watch(handset_segment& seg, std::string dir)
    : seg_(seg), dir_(std::move(dir)), recoveries_seen_(seg.lock.recoveries.load()),
      thread_([this] { run(); }) {}

lock_watch::~lock_watch() {
    {
        std::lock_guard guard(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void lock_watch::run() {
    std::unique_lock guard(mutex_);
    while (!wake_.wait_for(guard, std::chrono::milliseconds(kLockWatchPeriodMs),
                           [this] { return stop_; })) {
        guard.unlock();
        look();
        guard.lock();
    }
}

// Marks the hold of `owner` in the word, unless it has ended: false then.
// A sleeper's kWaiters may land between the look and the mark; a release
// zeroes the word.
bool lock_watch::mark(uint32_t owner) {
    std::atomic<uint32_t>& word = seg_.lock.word;
    uint32_t w = word.load(std::memory_order_relaxed);
    for (;;) {
        if ((w & kLockOwnerMask) != owner)
            return false;
        if ((w & kLockWatched) ||
            word.compare_exchange_weak(w, w | kLockWatched, std::memory_order_relaxed))
            return true;
    }
}

void lock_watch::look() {
    const int_lock& lock = seg_.lock;
    // Read before the word: a hold this look does not see began after it.
    const int64_t now = mono_ns();
    const uint32_t recoveries = lock.recoveries.load(std::memory_order_acquire);
    const uint32_t word = lock.word.load(std::memory_order_acquire);
    const uint32_t owner = word & kLockOwnerMask;
    if (owner != hold_.owner || (owner != 0 && !(word & kLockWatched))) {
        hold_ended(recoveries);
        hold_ = hold{owner, now};
        // Published before the mark: a reader that finds the mark finds
        // this hold's record.
        if (owner != 0) {
            publish();
            if (!mark(owner))
                hold_ = hold{};
        }
    }
    // After the mark: see lock_watch_record.
    seg_.lock_watch.looked_ns.store(static_cast<uint64_t>(now), std::memory_order_release);
    if (recoveries != recoveries_seen_) {
        const uint32_t from = lock.last_dead_owner.load(std::memory_order_relaxed);
        log("taken over from thread " + std::to_string(from) + ", which died holding it" +
            (recoveries - recoveries_seen_ > 1
                 ? " (" + std::to_string(recoveries - recoveries_seen_) +
                       " take-overs since the last look)"
                 : ""));
        recoveries_seen_ = recoveries;
    }
    if (owner == 0 || hold_.told_stopped || now - hold_.since_ns < kStoppedTellNs)
        return;
    const lock_holder h = lock_holder_read(seg_);
    if (h.tid != owner || h.run != holder_run::stopped)
        return;
    hold_.told_stopped = true;
    hold_.holder = lock_holder_who(h);
    log("held for " + seconds(now - hold_.since_ns) + " by " + hold_.holder +
        ", which is stopped; every locked call of the handset waits until it goes on");
}

// A hold the log called stopped ends: its holder let go, or died.
void lock_watch::hold_ended(uint32_t recoveries) {
    if (!hold_.told_stopped)
        return;
    const bool died = recoveries != recoveries_seen_ &&
                      seg_.lock.last_dead_owner.load(std::memory_order_relaxed) == hold_.owner;
    log(hold_.holder + ", stopped while holding it, " + (died ? "died" : "let go") + " after " +
        seconds(mono_ns() - hold_.since_ns));
}

void lock_watch::publish() {
    lock_watch_record& w = seg_.lock_watch;
    const uint32_t seq = w.seq.load(std::memory_order_relaxed);
    w.seq.store(seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    w.owner.store(hold_.owner, std::memory_order_relaxed);
    w.since_ns.store(static_cast<uint64_t>(hold_.since_ns), std::memory_order_relaxed);
    w.seq.store(seq + 2, std::memory_order_release);
}

void lock_watch::log(const std::string& text) {
    handset_log(dir_, "interrupt lock", text);
}

} // namespace zel
