// What `zeltime status` reports about a handset, read from outside it, and
// what is wrong with it when something is, with the way out (the command
// line shows it: tools/zeltime/status_record.h).
//
// The view: a handset read from outside, never by taking its locks.
//
//   handset_status.*        what `status` reports, and what is wrong
//   startup_phase.*         how far the driver's start-up has got
//   lock_holder.*           the interrupt lock's holder, as seen from outside
//   notice_journal_view.*   the kernel's notice journal, read whole entries
#ifndef ZEL_EMU_VIEW_HANDSET_STATUS_H
#define ZEL_EMU_VIEW_HANDSET_STATUS_H

#include "emu/kernel/write_failures.h"
#include "emu/plumbing/handset_dir_handle.h"
#include "emu/plumbing/segment_map.h"
#include "lock_holder.h"
#include "startup_phase.h"

#include <cstdint>
#include <string>

namespace zel {

struct handset_status {
    std::string dir;
    bool running = false; // a board holds the handset
    int board_pid = 0;
    bool device_manager = false; // a device manager runs
    int device_manager_pid = 0;
    uint64_t boot_id = 0;
    startup_phase startup; // none: a --board-only boot
    bool manual_clock = false;
    bool clock_enabled = false;
    uint32_t count = 0;
    uint64_t timeline = 0;        // ticks run since boot
    int64_t boot_utc_ns = 0;      // host UTC when the time line was 0
    lock_holder lock;             // the interrupt lock's holder; tid 0 when free
    uint32_t lock_recoveries = 0; // locks taken over from a dead holder
    // Writes of the handset's platform that did not take (a full disk, a
    // damaged hive): how many since boot, and the last one's words.
    write_failures failed_writes;
    // One line: what is wrong and the way out; empty when nothing is.
    std::string problem;
};

// The status of the handset whose directory is `dir`, its segment mapped
// for the read.
handset_status handset_status_read(const dir_handle& dir);
// The same, read from the segment as `mapped` holds it (segment_map of
// `dir`; `why` its reason when it holds none), for a caller that goes on to
// use the mapping.
handset_status handset_status_read(const dir_handle& dir, const segment_mapping& mapped,
                                   const std::string& why);
// The same for the directory at `dir`, opened for this one read.
handset_status handset_status_read(const std::string& dir);

// The way out of a handset in a bad state.
inline constexpr const char* kRebootHint = "`zeltime halt`, then `zeltime boot`";
// What lets a boot go ahead where a handset already runs in `dir`: the
// command that halts it, whichever way the caller named the handset.
std::string halt_first_hint(const std::string& dir);

} // namespace zel

#endif
