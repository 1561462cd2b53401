// The clock server (zel-clockd): one thread that brings the live count of
// every registered handset up to date once per update period, so that any
// number of live handsets cost one wake-up a period between them. See
// emu/clock/clock_server_link.h for where it lives and how a board registers.
//
// It keeps each handset apart: it only computes each page's count from
// that page's own anchor (emu/clock/clock_anchor.h), with the page's own enable
// bit and mode, never blocks on a board (a board that is stopped, slow or
// gone costs the others nothing, and one that connects and says nothing
// holds up no other's registration), survives a segment cut short under it
// (emu/clock/segment_slots.h), and drops a page when its board closes the
// connection or its segment is damaged. It exits once no handset has been
// registered for a while.
#ifndef ZEL_EMU_CLOCK_CLOCK_SERVER_H
#define ZEL_EMU_CLOCK_CLOCK_SERVER_H

#include <cstdint>
#include <string>

namespace zel {

// Serves `dir` for `period_us` until idle; 0 also when another server
// already serves there, non-zero when it cannot serve at all.
int clock_server_run(const std::string& dir, uint32_t period_us);

} // namespace zel

#endif
