// What `zeltime boot` says while the driver's start-up holds it.
#ifndef ZEL_TOOLS_ZELTIME_STARTUP_WAIT_H
#define ZEL_TOOLS_ZELTIME_STARTUP_WAIT_H

#include "emu/view/startup_phase.h"

#include <string>

namespace zeltime {

// One line: what the start-up waits for, how long it has and how to end
// it; empty when it waits for nothing.
std::string startup_wait_text(const zel::startup_phase& phase);

} // namespace zeltime

#endif
