// The records of `status` and `clock show`, from what handset_status_read
// finds (emu/view/handset_status.h).
#ifndef ZEL_TOOLS_ZELTIME_STATUS_RECORD_H
#define ZEL_TOOLS_ZELTIME_STATUS_RECORD_H

#include "emu/view/handset_status.h"
#include "record_output.h"

namespace zeltime {

// mode (manual or live), enabled, count, timeline (ticks run since boot).
record clock_record(const zel::handset_status& s);

// phase of the driver's start-up (none, handshake, settings, tasks, done);
// in the handshake also ticks_waited for the modem of timeout_ticks.
record startup_record(const zel::startup_phase& p);

// handset, running, problem (what is wrong and the way out, when anything
// is); when it runs also board_pid, device_manager (and its pid), boot_id
// (one per boot, 16 hex digits), booted, startup (startup_record), clock
// (clock_record) and interrupt_lock: holder (null when free, else its
// thread, process, name, state, held_ms, and held_ms_at_most, true when
// the hold is newer than the board's watch's last look and held_ms the
// time since that look; held_ms is null before the watch's first look) and
// taken_from_dead_holders.
record status_record(const zel::handset_status& s);

// A boot's id as status shows it: 16 hex digits.
std::string boot_id_hex(uint64_t id);

} // namespace zeltime

#endif
