// The kernel's notice journal as text, for `zeltime notices` (reading it:
// notice_journal_view.h). Decoding takes any entry, whatever its words hold.
#ifndef ZEL_EMU_NOTICE_JOURNAL_READ_H
#define ZEL_EMU_NOTICE_JOURNAL_READ_H

#include "notice_journal_view.h"

#include <string>

namespace zel {

// "2026-12-22 14:09:33.125" for a time stamp (epoch 1980-01-06).
std::string stamp_date_text(uint64_t stamp);
// One line, or one JSON object, describing an entry.
std::string notice_text(const notice_entry& e);
std::string notice_json(const notice_entry& e);

} // namespace zel

#endif
