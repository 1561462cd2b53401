// The kernel's notice journal: every IOCTL_TIME_NOTICE record, in arrival
// order, with the time it arrived, in the handset segment. A ring: when it
// is full the oldest entries roll off, and a sender never waits for a
// reader. Records whose size or kind is not one of the two notices are
// refused and counted, never stored.
#ifndef ZEL_EMU_KERNEL_NOTICE_JOURNAL_H
#define ZEL_EMU_KERNEL_NOTICE_JOURNAL_H

#include <atomic>
#include <cstdint>

namespace zel {

inline constexpr uint32_t kJournalSlots = 1024;

struct notice_entry {
    uint64_t index;          // arrival number, from 0
    int64_t arrived_utc_ns;  // host UTC at arrival
    uint32_t arrived_count;  // the sleep-clock count at arrival
    uint32_t size;           // 16 for bases, 12 for settings
    uint32_t words[4];       // the record as sent
};

// A slot is published by its `seq`: 0 while it is written, index + 1 once
// whole. A reader copies the entry and keeps it only when seq was the same
// before and after the copy.
struct notice_slot {
    std::atomic<uint64_t> seq;
    notice_entry entry;
};

struct notice_journal {
    std::atomic<uint64_t> next; // arrivals so far
    std::atomic<uint64_t> refused;
    alignas(64) notice_slot slots[kJournalSlots];
};

// The kernel's handler of IOCTL_TIME_NOTICE: TRUE when the record was kept.
int kernel_time_notice(const void* record, uint32_t size);

} // namespace zel

#endif
