// `zeltime boot --foreground`: the whole handset (board and device manager)
// booted as usual, with its log shown in this terminal until Ctrl-C (or
// SIGTERM, SIGHUP), which halts it.
#ifndef ZEL_TOOLS_ZELTIME_FOREGROUND_H
#define ZEL_TOOLS_ZELTIME_FOREGROUND_H

#include "emu/boot/handset_boot.h"

namespace zeltime {

// Returns once the handset is halted (by a signal, or from elsewhere).
void run_foreground(zel::boot_request request);

} // namespace zeltime

#endif
