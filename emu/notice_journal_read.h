// Reading and decoding the kernel's notice journal from outside the kernel,
// for `zeltime notices`. Decoding takes any entry, whatever its words hold.
#ifndef ZEL_EMU_NOTICE_JOURNAL_READ_H
#define ZEL_EMU_NOTICE_JOURNAL_READ_H

#include "emu/kernel/notice_journal.h"

#include <string>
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

// "2026-12-22 14:09:33.125" for a time stamp (epoch 1980-01-06).
std::string stamp_date_text(uint64_t stamp);
// One line, or one JSON object, describing an entry.
std::string notice_text(const notice_entry& e);
std::string notice_json(const notice_entry& e);

} // namespace zel

#endif
