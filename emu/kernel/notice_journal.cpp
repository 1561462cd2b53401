/*
 * Takes in one record from a sender, keeps it only when its size and kind word match, and
 * publishes it in the segment's ring with the moment it arrived. A refused record changes nothing
 * but the refused count.
 */
#include "notice_journal.h"

#include "emu/plumbing/handset_moment.h"
#include "emu/plumbing/handset_segment.h"

#include <cstring>
#include <ctime>

namespace zel {

static_assert(sizeof(notice_journal) <= kJournalSize);

namespace {

bool is_notice(const uint32_t* words, uint32_t size) {
    return (size == kNoticeBasesSize && words[0] == kNoticeBasesKind) ||
           (size == kNoticeSettingsSize && words[0] == kNoticeSettingsKind);
}

} // namespace

int kernel_time_notice(handset_segment& seg, const void* record, uint32_t size) {
    auto* journal = reinterpret_cast<notice_journal*>(seg.journal);
    uint32_t words[4] = {};
    if (!record || (size != kNoticeSettingsSize && size != kNoticeBasesSize)) {
        journal->refused.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    // The kind is checked on this copy, so the words stored are the ones that were checked. A
    // 12-byte record leaves words[3] zero.
    std::memcpy(words, record, size);
    if (!is_notice(words, size)) {
        journal->refused.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // The atomic step gives each sender its own index: arrival 1030 goes into slot 1030 % 1024 = 6
    // and is published as seq 1031.
    const uint64_t index = journal->next.fetch_add(1, std::memory_order_acq_rel);
    notice_entry entry{};
    entry.index = index;
    entry.arrived_utc_ns = static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    const handset_moment moment = handset_moment_of(seg);
    entry.arrived_count = moment.count;
    entry.arrived_tod_ms = moment.tod_ms;
    entry.size = size;
    std::memcpy(entry.words, words, sizeof words);
    notice_slot_publish(journal->slots[index % kJournalSlots], entry);
    return 1;
}

} // namespace zel
