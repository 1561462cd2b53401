// The one form of a machine time stamp on the handset: RFC 3339 in UTC with
// milliseconds, "2026-12-23T11:49:37.734Z". The handset's log writes it at
// the head of every line, and zeltime prints every moment it reports in it
// (notices, the platform clock, the modem's time, the boot time).
#ifndef ZEL_EMU_PLUMBING_UTC_TEXT_H
#define ZEL_EMU_PLUMBING_UTC_TEXT_H

#include <cstdint>
#include <string>

namespace zel {

// The moment `unix_ms` milliseconds after 1970-01-01 00:00:00 UTC (leap
// seconds not counted, as the host's clock counts), on the Gregorian
// calendar; a negative count is a moment before 1970.
std::string utc_text(int64_t unix_ms);

// Now by the host's clock.
std::string utc_text_now();

} // namespace zel

#endif
