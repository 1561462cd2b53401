// What the board and the device manager each do alike to run as a member of
// a handset: take the stop signals for a sigwait, hold the member's lock and
// name themselves in its pid file (handset_members.h says who reads them),
// and tell whoever started them, on the ready pipe, how the start went.
#ifndef ZEL_EMU_PROCESS_MEMBER_SCAFFOLD_H
#define ZEL_EMU_PROCESS_MEMBER_SCAFFOLD_H

#include "emu/plumbing/handset_dir_handle.h"
#include "handset_members.h"

#include <csignal>
#include <string>

namespace zel {

// Blocks SIGTERM, SIGINT and SIGHUP in the calling thread, and so in every
// thread it makes from here on, and ignores SIGPIPE (a peer that goes away
// is noticed by the write). Call it first, before any thread is made; the
// set returned is what the member's sigwait waits for.
sigset_t member_stop_signals_take();

// Takes the member's lock in the checked directory `dir` (`shown` is its
// path, for messages) and names this process in the member's pid file,
// at once beside the lock: `halt` stops a member only when its pid file
// names the holder of the lock, one that is still starting too. The lock's
// descriptor, held for the process's life (the lock frees itself when the
// process dies); -1 and the reason when another member holds it or a file
// cannot be written.
int member_files_take(const dir_handle& dir, const std::string& shown, const member_kind& kind,
                      std::string& error);

// One line to whoever started the member, on its ready pipe `fd`: a reason
// it could not start, or "ok" once it is up. Nothing when there is none
// (fd < 0).
void member_say(int fd, const std::string& line);
// "ok", and the pipe closed: nothing more comes on it.
void member_report_up(int fd);

} // namespace zel

#endif
