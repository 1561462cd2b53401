// The modem's side of the start-up handshake: once the application
// processor sets 0x400 in entry 0, the modem writes its sync word (item 83)
// non-zero, after the boot's delay on the sleep clock's time line, or never
// when it is silent. It answers one handshake per boot.
#include "modem.h"

#include "emu/plumbing/futex.h"
#include "emu/plumbing/handset_log.h"

namespace zel {

namespace {

// Every wait is bounded, so that a halt is seen within this.
constexpr uint64_t kPollNs = 20'000'000;

} // namespace

void modem_device::sync_run() {
    std::atomic<uint32_t>& entry0 = shared_.state[0];
    const timespec poll = {0, static_cast<long>(kPollNs)};
    uint32_t seen = entry0.load();
    while (!(seen & kSmsmAppsSyncStart)) {
        if (stop_.load())
            return;
        futex_wait(&entry0, seen, &poll);
        seen = entry0.load();
    }
    sleep_clock_page& clock = seg_.clock;
    const uint64_t start = clock.timeline.load();
    shared_.sync_seen_count.store(clock.count());
    shared_.sync_seen_at.store(start + 1);
    if (options_.silent) {
        handset_log(dir_, "modem", "saw 0x400 in entry 0; silent, the sync word stays 0");
        return;
    }
    handset_log(dir_, "modem",
                "saw 0x400 in entry 0 at count " + std::to_string(clock.count()) +
                    "; sync word in " + std::to_string(options_.sync_delay_ms) + " ms");
    const uint64_t due = start + ms_to_ticks(options_.sync_delay_ms);
    while (!stop_.load()) {
        const uint32_t changes = clock.changes.load();
        const uint64_t now = clock.timeline.load();
        if (now >= due) {
            // Recorded first, so that whoever sees the word sees when.
            shared_.sync_written_at.store(now + 1);
            auto* word =
                static_cast<uint32_t*>(smem_item(shared_, kSmemSyncItem, kSmemSyncItemSize));
            if (word)
                __atomic_store_n(word, 1u, __ATOMIC_RELEASE);
            handset_log(dir_, "modem",
                        "wrote the sync word at count " + std::to_string(clock.count()));
            return;
        }
        // A manual clock moves only by a change; a live one is looked at
        // again within the poll period.
        futex_wait(&clock.changes, changes, &poll);
    }
}

} // namespace zel
