// What the driver's start-up holds a caller for, in words: `zeltime boot`
// says it while it waits, and a library call of the Python package that
// runs out of time says it in its TimeoutError.
#ifndef ZEL_TOOLS_DRIVE_STARTUP_WAIT_H
#define ZEL_TOOLS_DRIVE_STARTUP_WAIT_H

#include "emu/view/lock_holder.h"
#include "emu/view/startup_phase.h"

#include <string>

namespace zel::drive {

// One line: what the start-up waits for, how long it has and how to end
// it; empty when it waits for nothing.
std::string startup_wait_text(const zel::startup_phase& phase);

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
