// Reaching a handset from outside it: whether it runs, and its board's
// board channel. The handset operations of this directory, shared by
// zeltime and the Python package, all start here. Each that works on a
// handset already there takes its directory as a handle (handset_dir_open),
// which a command opens once and passes to every step, so that all of them
// work in the directory the open checked; the path it carries is for
// messages only. A boot and a halt take the path: they open it themselves.
//
//   mapped_segment   a running handset's segment, mapped once for a command
//   boot_options     a boot from the options `zeltime boot` takes
//   kernel_session   named events, the platform clock and the time zone
//   registry_access  the registry hive, with the command line's messages
//   nitz_request     one network time notification for the radio layer
//   segment_reads    the notice journal and the modem's state, read
//   date_text        dates as both read and print them
#ifndef ZEL_TOOLS_DRIVE_HANDSET_ACCESS_H
#define ZEL_TOOLS_DRIVE_HANDSET_ACCESS_H

#include "emu/plumbing/handset_dir_handle.h"
#include "failure.h"

#include <functional>
#include <string>

namespace zel::drive {

// Fails (not_running) unless a handset runs in `dir`, and (refused) with
// the open's reason when the directory is there but cannot be trusted.
void require_running(const zel::dir_handle& dir);

// Fails unless the time service library in this process answers for the
// handset that runs in `dir` (attach_state.h): (not_running) when none
// runs, (refused) when the library attached to none or to one since halted.
void require_attached(const zel::dir_handle& dir);

// Stops every process of the handset in `dir` (handset_stop): true when
// it halted one, false when none ran there (stopping a stopped handset is
// no error). Fails (refused) when what holds the handset is not verifiably
// its own.
bool halt(const std::string& dir);
// halt, naming through `waiting` a process that does not end at once.
bool halt_showing_waits(const std::string& dir,
                        const std::function<void(const std::string&)>& waiting);

// One request to the board of the handset in `dir`; its answer without
// "ok". Fails (not_running) when none runs there, and (refused) with the
// board's reason when it refuses.
std::string board_ask(const zel::dir_handle& dir, const std::string& request);

} // namespace zel::drive

#endif
