// What `zeltime boot` says while the driver's start-up holds it.
#ifndef ZEL_TOOLS_ZELTIME_STARTUP_WAIT_H
#define ZEL_TOOLS_ZELTIME_STARTUP_WAIT_H

#include "emu/view/startup_phase.h"

#include <string>

namespace zeltime {

struct startup_wait {
    std::string status; // what the start-up waits for, and how long it has
    std::string advice; // what holds it and how to end it; may be empty
};

// The wait as it stands; an empty status when it waits for nothing.
startup_wait startup_wait_text(const zel::startup_phase& phase);

} // namespace zeltime

#endif
