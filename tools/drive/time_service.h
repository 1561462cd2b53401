// For the commands that hand something to the time service running in the
// device manager (set-time, nitz, event): whether anything there will take
// it, and what then happens, in words.
#ifndef ZEL_TOOLS_DRIVE_TIME_SERVICE_H
#define ZEL_TOOLS_DRIVE_TIME_SERVICE_H

#include "emu/view/handset_status.h"
#include "failure.h"
#include "platform/time_events.h"

#include <cstdint>
#include <string>

namespace zel::drive {

// The handset's status, once it is known that what the command hands over
// can arrive: ends with an error naming the way out when the handset's
// device manager has stopped, or its start-up has not yet started the time
// event thread. `nothing_does` says what then goes undone ("hands the time
// to the modem"). A board-only handset passes: it has no time service, and
// the command says so itself.
zel::handset_status require_time_service(const zel::dir_handle& dir,
                                         const std::string& nothing_does);
// The same check of a status already read (mapped_segment::status).
void time_service_check(const zel::handset_status& st, const std::string& nothing_does);

// What follows a signal of TimeAtomSetUserTimeEvent: the time event thread
// sleeps kUserTimeDelayMs on the sleep clock, then hands the platform
// clock's time to the modem; on a manual clock that sleep ends only when
// the clock moves, and the text names the advance it takes, as a command
// that works when pasted. The sleep is
// the time service's (handset/handset.h); tests/layers/seam_constants.cpp
// holds the two to one another.
inline constexpr uint32_t kUserTimeDelayMs = 50;
// On the 32,768 Hz clock, rounded up as the sleep rounds it.
inline constexpr uint32_t kUserTimeDelayTicks = (kUserTimeDelayMs * zel::kTickRate + 999) / 1000;
// `handset_words` ("--handset DIR " or "") follows "zeltime " in the
// advance it names, so that the command works when pasted.
std::string user_time_handover_text(const zel::handset_status& st,
                                    const std::string& handset_words = "");

// Why a signal of the event `name` went nowhere: no process had it open.
std::string event_unheld_text(const std::string& name);

// Why a set of the user's time reached no time service (a board-only
// handset): the platform clock is set, the modem keeps its time.
std::string user_time_unheld_text();

// The count of the handset's failed writes so far (the time zone, the
// daylight state, a registry flush, the platform clock's note:
// emu/kernel/write_failures.h), taken by a command that waits for the
// effect of what it hands over, before it hands it over.
uint32_t failed_writes_mark(zel::handset_segment& seg);

// Ends with the reason (exit 1) when a write of the handset failed since
// `mark`, in whichever of its processes; `done` says what did happen ("the
// platform clock is set to ..."). set-time checks this once its write is
// made; a command that waits for network time to be applied checks it once
// it has seen the effect.
void require_no_failed_write_since(zel::handset_segment& seg, uint32_t mark,
                                   const std::string& done);

// Why no radio interface layer took a network time notification to the
// handset of `st`, and the way out.
std::string nitz_unregistered_text(const zel::handset_status& st);

} // namespace zel::drive

#endif
