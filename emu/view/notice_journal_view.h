// Reading the kernel's notice journal from outside the kernel: the whole
// entries from an arrival number on, and what each entry is. Nothing here
// calls the time service; zeltime makes the records it prints of them
// (tools/zeltime/notice_record.h).
#ifndef ZEL_EMU_VIEW_NOTICE_JOURNAL_VIEW_H
#define ZEL_EMU_VIEW_NOTICE_JOURNAL_VIEW_H

#include "emu/kernel/notice_journal.h"

#include <cstdint>
#include <vector>

namespace zel {

struct journal_view {
    std::vector<notice_entry> entries; // oldest first
    uint64_t next = 0;                 // arrivals so far
    uint64_t refused = 0;
    uint64_t lost = 0; // entries from `from` on that had rolled off
};

// The whole entries with an index of `from` or more.
journal_view journal_read(const notice_journal& journal, uint64_t from);

// What an entry holds, whatever its words: a bases notice (16 bytes, kind
// 0), a settings notice (12 bytes, kind 4), or neither.
enum class notice_kind { bases, settings, unknown };
notice_kind notice_kind_of(const notice_entry& e);
// The stamp a bases notice carries (words 2 and 3, low word first).
inline uint64_t notice_stamp(const notice_entry& e) {
    return uint64_t{e.words[3]} << 32 | e.words[2];
}

} // namespace zel

#endif
