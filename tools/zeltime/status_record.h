// The records of `status` and `clock show`, from what handset_status_read
// finds (emu/handset_status.h).
#ifndef ZEL_TOOLS_ZELTIME_STATUS_RECORD_H
#define ZEL_TOOLS_ZELTIME_STATUS_RECORD_H

#include "handset_status.h"
#include "record_output.h"

namespace zeltime {

// mode (manual or live), enabled, count, timeline (ticks run since boot).
record clock_record(const zel::handset_status& s);

// handset, running; when it runs also board_pid, device_manager, booted,
// clock (clock_record) and interrupt_lock: holder (null when free, else its
// thread) and taken_from_dead_holders.
record status_record(const zel::handset_status& s);

} // namespace zeltime

#endif
