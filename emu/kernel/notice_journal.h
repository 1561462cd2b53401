// The kernel's notice journal: every IOCTL_TIME_NOTICE record, in arrival
// order, with the time it arrived, in the handset segment. A ring: when it
// is full the oldest entries roll off, and a sender never waits for a
// reader. Records whose size or kind is not one of the two notices are
// refused and counted, never stored.
#ifndef ZEL_EMU_KERNEL_NOTICE_JOURNAL_H
#define ZEL_EMU_KERNEL_NOTICE_JOURNAL_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zel {

inline constexpr uint32_t kJournalSlots = 1024;

// The I/O control code that carries every notice, and the two records it
// carries: a kind word, then the record's fields, every one a 32-bit word.
// They are the library's (tod/tod.h); tests/layers/seam_constants.cpp
// holds the two to one another.
inline constexpr uint32_t kIoctlTimeNotice = 0x01012EF0u;
inline constexpr uint32_t kNoticeBasesKind = 0;
inline constexpr uint32_t kNoticeBasesSize = 16;
inline constexpr uint32_t kNoticeSettingsKind = 4;
inline constexpr uint32_t kNoticeSettingsSize = 12;

struct notice_entry {
    alignas(8) uint64_t index; // arrival number, from 0; 8-aligned for a 32-bit process too
    int64_t arrived_utc_ns;    // host UTC at arrival
    uint32_t arrived_count;    // the sleep-clock count at arrival
    uint32_t size;             // kNoticeBasesSize or kNoticeSettingsSize
    uint32_t words[4];         // the record as sent
    int64_t arrived_tod_ms;    // the handset's time of day at arrival (handset_moment.h)
};
static_assert(sizeof(notice_entry::words) >= kNoticeBasesSize &&
              sizeof(notice_entry::words) >= kNoticeSettingsSize);

// A slot is published by its `seq`: 0 while it is written, index + 1 once
// whole. The entry is kept as atomic words, each stored and loaded on its
// own (relaxed), so that a reader copying a slot while a sender rewrites it
// reads no torn word, only possibly a mix of two entries, which the seq
// check then throws away. Two senders meet in one slot only if the ring
// goes round (kJournalSlots arrivals) while one of them writes.
inline constexpr size_t kNoticeEntryWords = sizeof(notice_entry) / sizeof(uint64_t);
static_assert(sizeof(notice_entry) == kNoticeEntryWords * sizeof(uint64_t));

struct notice_slot {
    std::atomic<uint64_t> seq;
    std::atomic<uint64_t> words[kNoticeEntryWords]; // the notice_entry's bytes
};

// The sender's side: marks the slot as being written, stores the entry and
// publishes it under its index.
inline void notice_slot_publish(notice_slot& slot, const notice_entry& entry) {
    uint64_t words[kNoticeEntryWords];
    std::memcpy(words, &entry, sizeof words);
    slot.seq.store(0, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (size_t i = 0; i < kNoticeEntryWords; ++i)
        slot.words[i].store(words[i], std::memory_order_relaxed);
    slot.seq.store(entry.index + 1, std::memory_order_release);
}

// The reader's side: a copy of the entry with arrival number `index`; false
// when the slot holds another entry, is being written, or was rewritten
// during the copy.
inline bool notice_slot_read(const notice_slot& slot, uint64_t index, notice_entry& out) {
    uint64_t words[kNoticeEntryWords];
    const uint64_t before = slot.seq.load(std::memory_order_acquire);
    for (size_t i = 0; i < kNoticeEntryWords; ++i)
        words[i] = slot.words[i].load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (before != index + 1 || slot.seq.load(std::memory_order_relaxed) != before)
        return false;
    std::memcpy(&out, words, sizeof out);
    return out.index == index; // anything else is a slot that was scribbled on
}

struct notice_journal {
    std::atomic<uint64_t> next; // arrivals so far
    std::atomic<uint64_t> refused;
    alignas(64) notice_slot slots[kJournalSlots];
};

struct handset_segment;

// The kernel's handler of IOCTL_TIME_NOTICE, for a process of the handset
// whose segment is `seg`: TRUE when the record was kept.
int kernel_time_notice(handset_segment& seg, const void* record, uint32_t size);

} // namespace zel

#endif
