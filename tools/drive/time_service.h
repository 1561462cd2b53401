// For the commands that hand something to the time service running in the
// device manager (set-time, nitz, event): whether anything there will take
// it, and what then happens, in words.
#ifndef ZEL_TOOLS_DRIVE_TIME_SERVICE_H
#define ZEL_TOOLS_DRIVE_TIME_SERVICE_H

#include "emu/view/handset_status.h"
#include "failure.h"

#include <string>

namespace zel::drive {

// The handset's status, once it is known that what the command hands over
// can arrive: ends with an error naming the way out when the handset's
// device manager has stopped, or its start-up has not yet started the time
// event thread. `nothing_does` says what then goes undone ("hands the time
// to the modem"). A board-only handset passes: it has no time service, and
// the command says so itself.
zel::handset_status require_time_service(const std::string& dir, const std::string& nothing_does);

// What follows a signal of TimeAtomSetUserTimeEvent: the time event thread
// sleeps 50 ms on the sleep clock, then hands the platform clock's time to
// the modem; on a manual clock that sleep ends only when the clock moves,
// and the text names the advance it takes.
std::string user_time_handover_text(const zel::handset_status& st);

// The count of the handset's failed writes so far (the time zone, the
// daylight state, a registry flush, the platform clock's note:
// emu/kernel/write_failures.h), taken by a command that waits for the
// effect of what it hands over, before it hands it over.
uint32_t failed_writes_mark(const std::string& dir);

// Ends with the reason (exit 1) when a write of the handset failed since
// `mark`, in whichever of its processes; `done` says what did happen ("the
// platform clock is set to ..."). set-time checks this once its write is
// made; a command that waits for network time to be applied checks it once
// it has seen the effect.
void require_no_failed_write_since(const std::string& dir, uint32_t mark, const std::string& done);

// Why no radio interface layer took a network time notification, and the
// way out.
std::string nitz_unregistered_text(const std::string& dir, const zel::handset_status& st);

} // namespace zel::drive

#endif
