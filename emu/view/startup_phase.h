// How far the driver's one-time start-up has got, read from outside it.
// The library says nothing of its own progress; its steps leave marks that
// the emulated handset sees: the modem sees 0x400 appear in state entry 0
// (and notes the count then), 0x800 follows once the handshake's wait has
// ended, the first settings notice reaches the kernel's journal, and the
// device manager records when every driver's Init has returned.
#ifndef ZEL_EMU_VIEW_STARTUP_PHASE_H
#define ZEL_EMU_VIEW_STARTUP_PHASE_H

#include "emu/plumbing/handset_segment.h"

#include <cstdint>
#include <string>

namespace zel {

enum class startup_step {
    none,      // no device manager was started (a board-only boot)
    handshake, // waiting for the modem's sync word, the interrupt lock held
    settings,  // reading the time settings and sending the first notice
    tasks,     // starting the tasks, registering for network time and bases
    done,      // every driver's Init has returned
};

struct startup_phase {
    startup_step step = startup_step::none;
    // In the handshake, once the modem has seen 0x400: ticks of the count
    // since then, of at most kHandshakeTimeoutTicks.
    bool waited_known = false;
    uint32_t ticks_waited = 0;
    bool manual_clock = false;
    // In the handshake: who holds the interrupt lock, as lock_holder_text
    // says it ("thread 4242 of process 4240 (zel-devmgr), in the handshake,
    // for 3.2 s"); empty when free.
    std::string lock_holder;
};

startup_phase startup_phase_read(handset_segment& seg);

// "handshake", "settings", "tasks", "done" or "none".
const char* startup_step_name(startup_step step);

// The handshake's wait, for a person: "12 s of at most 25 min 26 s".
std::string handshake_wait_text(const startup_phase& phase);

// Ticks to advance a manual clock by for the handshake's wait to end.
uint32_t handshake_ticks_left(const startup_phase& phase);

} // namespace zel

#endif
