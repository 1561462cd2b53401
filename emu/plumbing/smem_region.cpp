/*
 * Works on the modem's region of shared memory: state words, items carved from a small heap, and a
 * ring of events. Processes coordinate through atomics alone. An item's word in the table
 * publishes its size and place, and a slot's sequence word tells readers whether its event is
 * whole. Heap room is never given back.
 */
#include "modem_shared.h"

#include "futex.h"

#include <cstring>
#include <ctime>
#include <unistd.h>

namespace zel {

uint32_t smsm_state_get(const modem_shared& m, uint32_t entry) {
    return entry < kSmsmEntries ? m.state[entry].load(std::memory_order_acquire) : 0;
}

void smsm_state_change(modem_shared& m, uint32_t entry, uint32_t set, uint32_t clear) {
    if (entry >= kSmsmEntries)
        return;
    std::atomic<uint32_t>& word = m.state[entry];
    // Two separate atomic steps: another process may see the set bits before the clear, and a bit
    // given in both ends up cleared.
    word.fetch_or(set, std::memory_order_acq_rel);
    word.fetch_and(~clear, std::memory_order_acq_rel);
    futex_wake(&word, 0x7FFFFFFF);
}

void* smem_item(modem_shared& m, uint32_t item, uint32_t size) {
    if (item >= kSmemItems || size == 0 || size > kSmemHeapSize)
        return nullptr;
    std::atomic<uint64_t>& slot = m.items[item];
    uint64_t claimed = slot.load(std::memory_order_acquire);
    if (claimed == 0) {
        // Room is taken first and the item claimed after; a loser of the
        // claim leaves its room unused, which is bounded by the heap.
        const uint32_t rounded = (size + 7u) & ~7u;
        uint32_t offset = m.heap_used.load(std::memory_order_acquire);
        do {
            // The rounded size is at most kSmemHeapSize, so the subtraction cannot wrap. A failed
            // exchange reloads offset, and the room is tested again.
            if (offset > kSmemHeapSize - rounded)
                return nullptr;
        } while (!m.heap_used.compare_exchange_weak(offset, offset + rounded,
                                                    std::memory_order_acq_rel));
        const uint64_t mine = uint64_t{size} << 32 | (offset + 1u);
        // On failure the exchange puts the winner's word in claimed, so the loser goes on to use
        // the winner's item. Size 4 at offset 16 is stored as 4 in the high half and 17 in the low
        // half.
        claimed =
            slot.compare_exchange_strong(claimed, mine, std::memory_order_acq_rel) ? mine : claimed;
    }
    if (claimed >> 32 != size)
        return nullptr;
    return m.heap + (static_cast<uint32_t>(claimed) - 1u);
}

void smem_event_log(handset_segment& seg, uint32_t id, uint32_t d1, uint32_t d2, uint32_t d3) {
    modem_shared& m = modem_of(seg);
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const uint64_t index = m.events_next.fetch_add(1, std::memory_order_acq_rel);
    smem_event_slot& slot = m.events[index % kSmemEventSlots];
    // Zero goes in before the event is touched, so a reader copying meanwhile finds the sequence
    // changed.
    slot.seq.store(0, std::memory_order_release);
    std::atomic_thread_fence(std::memory_order_release);
    slot.event = smem_event{index,
                            static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec,
                            seg.clock.count(),
                            id,
                            {d1, d2, d3},
                            static_cast<uint32_t>(getpid())};
    slot.seq.store(index + 1, std::memory_order_release);
}

std::vector<smem_event> smem_events(const modem_shared& m) {
    std::vector<smem_event> out;
    const uint64_t next = m.events_next.load(std::memory_order_acquire);
    // With 70 events logged and 64 slots, reading starts at index 6.
    for (uint64_t i = next > kSmemEventSlots ? next - kSmemEventSlots : 0; i < next; ++i) {
        const smem_event_slot& slot = m.events[i % kSmemEventSlots];
        const uint64_t before = slot.seq.load(std::memory_order_acquire);
        smem_event copy;
        std::memcpy(&copy, &slot.event, sizeof copy);
        std::atomic_thread_fence(std::memory_order_acquire);
        // Keeps a copy only if the slot held this very index before and after copying; events
        // half-written or already overwritten are skipped.
        if (before == i + 1 && slot.seq.load(std::memory_order_relaxed) == before)
            out.push_back(copy);
    }
    return out;
}

} // namespace zel
