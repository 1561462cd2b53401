// Booting, halting and asking about a handset from outside it: what
// `zeltime boot`, `halt` and `status` do, and what tests use to get a
// handset of their own.
//
//   handset_boot.h, .cpp  boot (the board, the hive, the device manager and
//                         the modules at once), halt, and the wait between
//   hive_seed.*           the hive made from etc/*.reg at the first boot
//   segment_leftover.*    a killed board's shared memory, removed safely
//
// `zeltime boot` reaches it through tools/drive/boot_options.h; status is
// read in emu/view/handset_status.h.
#ifndef ZEL_EMU_BOOT_HANDSET_BOOT_H
#define ZEL_EMU_BOOT_HANDSET_BOOT_H

#include "emu/board/board.h"
#include "emu/plumbing/board_protocol.h"
#include "emu/process/handset_members.h"
#include "emu/view/startup_phase.h"

#include <functional>
#include <string>
#include <sys/types.h>

namespace zel {

struct boot_request {
    board_options board;
    std::string bin_dir; // where zel-board (and the other handset programs) are
    std::string etc_dir; // the default registry; empty: registry_dir_of(bin_dir)
    bool board_only = true;
    // How long to wait for the driver's start-up before returning with a
    // note that it still runs (a silent modem holds it for 25 minutes, and
    // the caller's shell must not be held with it); 0 returns as soon as
    // the device manager is started. A silent modem on a manual clock is
    // waited for only until the handshake waits: its ticks come only when
    // the user gives them.
    int startup_wait_ms = 10000;
    // Called about four times a second while the boot waits for the
    // driver's start-up, with how far it has got.
    std::function<void(const startup_phase&)> on_wait;
};

// Starts the handset's processes (the board; then, unless board_only, the
// hive and the device manager with the driver's start-up) and returns once
// it is up; false and a one-line reason when it could not (one already runs
// there, say, or its hive is corrupt). Whatever the boot writes and cannot
// (a module of DIR/lib, the hive's seed, a pid file, the log: a full disk)
// fails it with the file and why, and so does a driver that the device
// manager cannot run; nothing of the handset is left running then. When
// the start-up is still waiting after startup_wait_ms, returns true with a
// `note` saying so.
bool handset_boot(const boot_request& request, std::string& error, std::string* note = nullptr);

// Stops every process of the handset and removes its shared memory; the
// registry hive stays. Only what is verifiably the handset's is stopped or
// removed (handset_members.h, segment_leftover.h): a directory that does not
// pass, or a lock held by a process that is not the member its pid file
// names, is refused with the reason in `error`.
// A process that does not end at once is named, with its state, through
// `waiting`.
enum class halt_outcome { halted, none_ran, refused };
halt_outcome handset_stop(const std::string& dir, std::string& error,
                          const std::function<void(const std::string&)>& waiting = {});
// handset_stop, true when it halted a handset.
bool handset_halt(const std::string& dir, std::string& error);

} // namespace zel

#endif
