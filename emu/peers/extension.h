// The extension library's inside: where it hands base pairs, and the thread
// that takes them from the modem.
#ifndef ZEL_EMU_PEERS_EXTENSION_H
#define ZEL_EMU_PEERS_EXTENSION_H

#include "zel_time.h"

namespace zel::peer {

using set_apps_bases_fn = void (*)(timetick tick, const time_stamp* stamp);

// time_tod_set_apps_bases of the process, as seen from `caller`, an address
// in the module that registered: that module's own (the driver loaded by
// the device manager), else the process's global one (an executable that
// links the library, or its objects with their exports). Null when neither
// has it.
set_apps_bases_fn find_set_apps_bases(void* caller);

// Registers with the modem (waiting a bounded time for its answer) and
// starts the thread that hands every pair the modem sends to `deliver`.
// When the modem cannot be reached now, the thread keeps trying.
void extension_start(set_apps_bases_fn deliver);

} // namespace zel::peer

#endif
