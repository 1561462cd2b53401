/*
 * Describes the lock's holder from separate looks at the lock word, the holder's thread, the modem
 * state and the watch record. The lock is never taken, so the holder may let go or change between
 * looks, and the result is a snapshot. The text functions then work from that snapshot alone.
 */
#include "lock_holder.h"

#include "emu/clock/clock_anchor.h"
#include "emu/plumbing/lock_owner.h"
#include "emu/plumbing/modem_shared.h"
#include "emu/plumbing/printable_text.h"
#include "emu/plumbing/thread_facts.h"

namespace zel {

namespace {

// Since when the board's watch has seen the hold of `owner` that it marked
// in the word; -1 when the record is another's.
int64_t watched_since(const lock_watch_record& w, uint32_t owner) {
    // An odd sequence number means a write is under way, and a changed one that the two fields may
    // not belong together; both cost a try. The limit keeps a writer that stopped halfway from
    // hanging the reader.
    for (int tries = 0; tries < 100; ++tries) {
        const uint32_t seq = w.seq.load(std::memory_order_acquire);
        if (seq & 1)
            continue;
        const bool same = w.owner.load(std::memory_order_relaxed) == owner;
        const uint64_t since = w.since_ns.load(std::memory_order_relaxed);
        // Keeps the two relaxed loads ahead of the second look at seq, without which that check
        // would prove nothing.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (w.seq.load(std::memory_order_relaxed) == seq)
            return same && since != 0 ? static_cast<int64_t>(since) : -1;
    }
    return -1;
}

} // namespace

lock_holder lock_holder_read(handset_segment& seg) {
    lock_holder h;
    // Loaded before the word: an unmarked hold then began after this look.
    const uint64_t looked = seg.lock_watch.looked_ns.load(std::memory_order_acquire);
    const uint32_t word = seg.lock.word.load(std::memory_order_acquire);
    h.tid = word & kLockOwnerMask;
    if (h.tid == 0)
        return h;
    const thread_facts facts = thread_facts_read(h.tid);
    h.pid = facts.pid;
    h.name = printable_text(facts.name);
    // Death is tested first and outranks a stop; a holder that is neither keeps the default,
    // running.
    if (lock_owner_dead(h.tid, &seg.lock.word))
        h.run = holder_run::dead;
    else if (facts.run == thread_run::stopped)
        h.run = holder_run::stopped;
    const uint32_t entry0 = modem_of(seg).state[0].load(std::memory_order_relaxed);
    // Taken from the modem state alone: the start bit is set and the done bit is not yet.
    h.in_handshake = (entry0 & kSmsmAppsSyncStart) && !(entry0 & kSmsmAppsSyncDone);
    // A marked word whose record names another owner also gives -1, and held_ms then stays
    // unknown.
    const int64_t since = word & kLockWatched ? watched_since(seg.lock_watch, h.tid) : -1;
    const int64_t now = static_cast<int64_t>(host_mono_ns());
    if (since >= 0) {
        h.held_ms = (now - since) / 1'000'000;
    } else if (!(word & kLockWatched) && looked != 0) {
        // Unmarked, the hold is newer than the watch's last look.
        h.held_ms = (now - static_cast<int64_t>(looked)) / 1'000'000;
        h.held_ms_at_most = true;
    }
    return h;
}

std::string lock_holder_state(const lock_holder& h) {
    switch (h.run) {
    case holder_run::dead:
        return "dead";
    case holder_run::stopped:
        return h.in_handshake ? "stopped in the handshake" : "stopped";
    default:
        return h.in_handshake ? "in the handshake" : "running";
    }
}

std::string lock_holder_who(const lock_holder& h) {
    std::string t = "thread " + std::to_string(h.tid);
    if (h.pid != 0)
        t += " of process " + std::to_string(h.pid) + " (" + h.name + ")";
    return t;
}

std::string lock_holder_text(const lock_holder& h) {
    if (h.tid == 0)
        return "free";
    std::string held;
    if (h.held_ms < 0)
        held = ", for under " + tenths_text(kLockWatchPeriodMs);
    else if (h.held_ms_at_most) // a bound, rounded up
        held = ", for under " + tenths_text(h.held_ms + 100);
    else
        held = ", for " + tenths_text(h.held_ms);
    return lock_holder_who(h) + ", " + lock_holder_state(h) + held;
}

std::string tenths_text(int64_t ms) {
    // Expects a span of zero or more: 3270 ms gives 3 and 270 / 100 = 2, so "3.2 s".
    return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
}

} // namespace zel
