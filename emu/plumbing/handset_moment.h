// A moment on the handset's own axes: the sleep clock's count and the
// handset's time of day, read from its segment without calling the time
// service. The time of day is the modem's, the handset's authoritative
// time (modem_clock.h): host UTC when the time line was 0, plus the time
// line, plus the offset the modem was last given. Every record of a run
// (a log line, a journal entry) carries one, so that a run that was fast
// forwarded reads afterwards on the handset's time rather than the host's.
#ifndef ZEL_EMU_PLUMBING_HANDSET_MOMENT_H
#define ZEL_EMU_PLUMBING_HANDSET_MOMENT_H

#include "handset_dir_handle.h"
#include "handset_segment.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zel {

struct handset_moment {
    uint32_t count = 0; // the sleep clock's count register
    int64_t tod_ms = 0; // the handset's time of day, ms since 1970-01-01 UTC
};

// The moment now in a mapped segment; lock-free.
handset_moment handset_moment_of(const handset_segment& seg);
// The same for the handset in `dir`, its segment mapped for this one read;
// none when no handset is up there.
std::optional<handset_moment> handset_moment_now(const dir_handle& dir);

// "count=0x0000ff00 handset=2027-01-03T15:00:00.000Z": the fields a log
// line carries after its text (handset_log.h).
std::string handset_moment_fields(const handset_moment& m);
// The fields read back; false for text of another form.
bool handset_moment_parse(const std::string& fields, handset_moment& m);

} // namespace zel

#endif
