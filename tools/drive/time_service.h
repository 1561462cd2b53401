// For the commands that hand something to the time service running in the
// device manager (set-time, nitz, event): whether anything there will take
// it, and what then happens, in words.
#ifndef ZEL_TOOLS_DRIVE_TIME_SERVICE_H
#define ZEL_TOOLS_DRIVE_TIME_SERVICE_H

#include "emu/view/handset_status.h"
#include "failure.h"

#include <cstdint>
#include <string>

namespace zel::drive {

// The time event thread's sleep before it reads the platform clock, and
// that sleep on the 32,768 Hz clock, rounded up as the sleep rounds it.
inline constexpr uint32_t kUserTimeDelayMs = 50;
inline constexpr uint32_t kUserTimeDelayTicks = (kUserTimeDelayMs * 32768 + 999) / 1000;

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
// and the text names the advance it takes, as a command that works when
// pasted: `handset_words` ("--handset DIR " or "") follows "zeltime ".
std::string user_time_handover_text(const zel::handset_status& st,
                                    const std::string& handset_words = "");

// Why a signal of the event `name` went nowhere: no process had it open.
std::string event_unheld_text(const std::string& name);

// Why a set of the user's time reached no time service (a board-only
// handset): the platform clock is set, the modem keeps its time.
std::string user_time_unheld_text();

// Why no radio interface layer took a network time notification, and the
// way out.
std::string nitz_unregistered_text(const std::string& dir, const zel::handset_status& st);

} // namespace zel::drive

#endif
