// The records of `zeltime notices`: one per journal entry, decoded from any
// words (the journal lies in memory every process of the handset can
// write), and the markers of entries lost or refused.
#ifndef ZEL_TOOLS_ZELTIME_NOTICE_RECORD_H
#define ZEL_TOOLS_ZELTIME_NOTICE_RECORD_H

#include "emu/kernel/notice_journal.h"
#include "record_output.h"

namespace zeltime {

// index, arrived (its moment), arrived_count, arrived_handset (the
// handset's time of day then), kind; then for "bases" tick,
// stamp (0x-hex) and time (the stamp's moment), for "settings"
// use_gsm_network_time and apps_to_modem_time_offset, and for any other
// record kind "unknown" with its code and size.
record notice_record(const zel::notice_entry& e);

// {"kind":"lost","notices":N}: N older entries rolled off before they were read.
record lost_record(uint64_t notices);
// {"kind":"refused","records":N}: N records the kernel refused to journal.
record refused_record(uint64_t records);

} // namespace zeltime

#endif
