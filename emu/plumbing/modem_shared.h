// The modem's part of the handset segment (the `modem` region): the
// shared-memory state entries, the shared-memory items and the log of
// events, as both processors see them. The board's modem and the peer
// libraries (smem.dll, smd_driver.dll) work on it; it is zero at boot.
//
// Nothing here takes a lock: state words change by atomic or/and, items
// are claimed by compare-and-swap, and events are published by a sequence
// word, so a process that dies half-way leaves nothing held.
#ifndef ZEL_EMU_PLUMBING_MODEM_SHARED_H
#define ZEL_EMU_PLUMBING_MODEM_SHARED_H

#include "handset_segment.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace zel {

inline constexpr uint32_t kSmsmEntries = 8; // state entries 0..7
inline constexpr uint32_t kSmemItems = 256; // item numbers 0..255
inline constexpr uint32_t kSmemHeapSize = 8192;
inline constexpr uint32_t kSmemEventSlots = 64;

// Item 83: the word the modem makes non-zero once it has done its part of
// the start-up handshake.
inline constexpr uint32_t kSmemSyncItem = 83;
inline constexpr uint32_t kSmemSyncItemSize = 4;
// Entry 0: set by the modem once it is up; bases are asked for only then.
inline constexpr uint32_t kSmsmModemUp = 0x100;
// Entry 0: set by the application processor when it starts the handshake,
// and 0x800 once its wait has ended.
inline constexpr uint32_t kSmsmAppsSyncStart = 0x400;
inline constexpr uint32_t kSmsmAppsSyncDone = 0x800;
// How long the application processor waits for item 83 before it goes on
// without: 50,000,000 ticks, 1,525.9 s (about 25.4 minutes), measured on
// the count from when it set 0x400.
inline constexpr uint32_t kHandshakeTimeoutTicks = 50'000'000;

struct smem_event {
    uint64_t index;            // arrival number, from 0
    alignas(8) int64_t utc_ns; // host UTC when it was logged
    uint32_t count;            // the sleep-clock count when it was logged
    uint32_t id;
    uint32_t data[3];
    uint32_t pid; // the process that logged it
};

struct smem_event_slot {
    std::atomic<uint64_t> seq; // 0 while written, index + 1 once whole
    smem_event event;
};

struct modem_shared {
    std::atomic<uint32_t> state[kSmsmEntries];
    // What the modem has done, for `zeltime modem show` and tests.
    std::atomic<uint32_t> requests;        // bases requests answered
    std::atomic<uint32_t> pushes;          // base pairs sent to registered extensions
    std::atomic<uint64_t> sync_seen_at;    // time line + 1 when it saw 0x400; 0: not yet
    std::atomic<uint64_t> sync_written_at; // time line + 1 when it wrote item 83; 0: not yet
    std::atomic<int64_t> offset_ms;        // its offset from boot UTC, as last set
    std::atomic<uint32_t> sync_seen_count; // the count when it saw 0x400
    // Item n: (size << 32) | (offset into heap + 1); 0 while unallocated.
    std::atomic<uint64_t> items[kSmemItems];
    std::atomic<uint32_t> heap_used;
    std::atomic<uint64_t> events_next;
    smem_event_slot events[kSmemEventSlots];
    alignas(8) unsigned char heap[kSmemHeapSize];
};
static_assert(sizeof(modem_shared) <= kModemSize, "the modem's state must fit its region");

inline modem_shared& modem_of(handset_segment& seg) {
    return *reinterpret_cast<modem_shared*>(seg.modem);
}

// The state word of `entry`; 0 for an entry that does not exist.
uint32_t smsm_state_get(const modem_shared& m, uint32_t entry);
// Sets, then clears, bits of an entry, and wakes whoever waits on it.
// Nothing for an entry that does not exist.
void smsm_state_change(modem_shared& m, uint32_t entry, uint32_t set, uint32_t clear);

// Item `item` of `size` bytes: the one that exists, or a new zeroed one.
// Null for an unknown item, a size of 0, another size than the item has,
// or no room left.
void* smem_item(modem_shared& m, uint32_t item, uint32_t size);

// Appends an event; the oldest roll off when the log is full.
void smem_event_log(handset_segment& seg, uint32_t id, uint32_t d1, uint32_t d2, uint32_t d3);
// The events kept, oldest first.
std::vector<smem_event> smem_events(const modem_shared& m);

} // namespace zel

#endif
