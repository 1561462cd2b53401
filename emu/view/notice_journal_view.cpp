/*
 * Copies entries out of the kernel's ring of slots without stopping its writer, and tells their
 * kind by size and first word together.
 */
#include "notice_journal_view.h"

namespace zel {

journal_view journal_read(const notice_journal& journal, uint64_t from) {
    journal_view v;
    v.next = journal.next.load(std::memory_order_acquire);
    v.refused = journal.refused.load(std::memory_order_relaxed);
    // If the ring had 10 slots and next were 25, the oldest index would be 15, and a `from` of 12
    // would report 3 lost.
    const uint64_t oldest = v.next > kJournalSlots ? v.next - kJournalSlots : 0;
    if (from < oldest) {
        v.lost = oldest - from;
        from = oldest;
    }
    for (uint64_t i = from; i < v.next; ++i) {
        notice_entry copy;
        if (!notice_slot_read(journal.slots[i % kJournalSlots], i, copy))
            continue; // being written, or already overwritten
        v.entries.push_back(copy);
    }
    return v;
}

notice_kind notice_kind_of(const notice_entry& e) {
    if (e.size == kNoticeBasesSize && e.words[0] == kNoticeBasesKind)
        return notice_kind::bases;
    if (e.size == kNoticeSettingsSize && e.words[0] == kNoticeSettingsKind)
        return notice_kind::settings;
    return notice_kind::unknown;
}

} // namespace zel
