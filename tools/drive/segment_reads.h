// What a handset's segment shows to a reader outside it: the kernel's
// notice journal, the modem's state and the interrupt lock's holder. Each call maps the segment,
// reads and unmaps it again (mapped_segment.h).
#ifndef ZEL_TOOLS_DRIVE_SEGMENT_READS_H
#define ZEL_TOOLS_DRIVE_SEGMENT_READS_H

#include "emu/plumbing/handset_dir_handle.h"
#include "emu/plumbing/modem_shared.h"
#include "emu/view/lock_holder.h"
#include "emu/view/notice_journal_view.h"
#include "failure.h"

#include <cstdint>
#include <string>

namespace zel::drive {

// The journal's whole entries from arrival number `from` on. Fails
// (not_running) when no handset runs in `dir`.
zel::journal_view notices_read(const zel::dir_handle& dir, uint64_t from = 0);

struct modem_reading {
    uint32_t state[zel::kSmsmEntries]; // the shared-memory state entries
    uint32_t sync;                     // item 83, the sync word; 0 until written
    uint32_t requests;                 // bases requests answered
    uint32_t pushes;                   // base pairs sent to registered extensions
    int64_t offset_ms;                 // its offset from boot UTC
};
modem_reading modem_read(const zel::dir_handle& dir);

// The interrupt lock's holder, as emu/view/lock_holder.h reads it.
zel::lock_holder lock_holder_of(const zel::dir_handle& dir);

} // namespace zel::drive

#endif
