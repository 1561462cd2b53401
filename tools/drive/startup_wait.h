// What the driver's start-up holds a caller for, in words: `zeltime boot`
// says it while it waits, and a library call of the Python package that
// runs out of time says it in its TimeoutError.
#ifndef ZEL_TOOLS_DRIVE_STARTUP_WAIT_H
#define ZEL_TOOLS_DRIVE_STARTUP_WAIT_H

#include "emu/view/lock_holder.h"
#include "emu/view/startup_phase.h"

#include <string>

namespace zel::drive {

struct startup_wait {
    std::string status; // what the start-up waits for, and how long it has
    std::string advice; // what holds it and how to end it; may be empty

    // Both in one line, as a message gives them.
    std::string line() const { return advice.empty() ? status : status + "; " + advice; }
};

// The wait as it stands; an empty status when it waits for nothing.
startup_wait startup_wait_text(const zel::startup_phase& phase);

// What the interrupt lock's holder asks of whoever waits for it ("; it goes
// on once continued (kill -CONT 4240)"); empty when it goes on by itself.
std::string lock_holder_way_out(const zel::lock_holder& h);

// Why a library call on the handset in `dir` may wait, as one line: the
// start-up's handshake (its wait, the lock's holder and the way out), or
// the interrupt lock's holder and its state; empty when the lock is free
// and the start-up waits for nothing.
std::string library_wait_text(const std::string& dir);

} // namespace zel::drive

#endif
