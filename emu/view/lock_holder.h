// The interrupt lock's holder as someone outside the lock sees it: read
// from the lock word, the board's watch record (emu/board/lock_watch.h) and
// /proc, never by taking the lock. For `zeltime status`, for a command that
// waits for the lock, and for the board's watch, which logs a stopped
// holder.
#ifndef ZEL_EMU_VIEW_LOCK_HOLDER_H
#define ZEL_EMU_VIEW_LOCK_HOLDER_H

#include "emu/plumbing/handset_segment.h"

#include <cstdint>
#include <string>

namespace zel {

// How often the board's watch looks at the lock: the resolution of "how
// long it has held the lock". Each look wakes a thread that has slept, which
// on a virtual machine costs tens of µs of CPU: twice a second keeps a farm
// of idle handsets cheap and still logs a stopped holder within 1.5 s.
inline constexpr uint32_t kLockWatchPeriodMs = 500;

enum class holder_run : uint8_t {
    running, // it goes on by itself (in a locked stretch, or preempted in one)
    stopped, // stopped by a signal or a debugger: every locked call waits until it goes on
    dead,    // gone, or no thread of this handset: the next taker takes the lock over
};

struct lock_holder {
    uint32_t tid = 0; // 0: the lock is free
    uint32_t pid = 0; // its process; 0 when not known
    std::string name; // its process's name, printable
    holder_run run = holder_run::running;
    bool in_handshake = false; // the start-up's handshake with the modem holds it
    // How long it has held the lock: since the board's watch first saw the
    // hold, or, for a hold newer than the watch's last look, at most since
    // that look (held_ms_at_most); -1 before the watch's first look.
    int64_t held_ms = -1;
    bool held_ms_at_most = false;
};

lock_holder lock_holder_read(handset_segment& seg);

// "thread 4242 of process 4240 (zel-devmgr)".
std::string lock_holder_who(const lock_holder& h);
// "running", "stopped", "in the handshake", "stopped in the handshake", "dead".
std::string lock_holder_state(const lock_holder& h);
// "thread 4242 of process 4240 (zel-devmgr), stopped, for 3.2 s" (or "for
// under 0.4 s", a hold newer than the watch's last look); "free".
std::string lock_holder_text(const lock_holder& h);

// A span to a tenth of a second, rounded down: "3.2 s".
std::string tenths_text(int64_t ms);

} // namespace zel

#endif
