// What the time service library in this process attached to. The library's
// process attach (platform/linux/attach.cpp) notes it here, in the plumbing
// library that every program of the emulation shares with the time service
// library it loads, so that a program beside the library (zeltime) can tell
// whether the library answers for the handset or from its private zero
// record, which it does without a word.
//
// A process belongs to the boot it attached to: after a halt and a new boot
// in the same directory it keeps the old, dead handset's record (its time
// stands still) until it is started again. attach_state_now() tells it so.
#ifndef ZEL_EMU_PLUMBING_ATTACH_STATE_H
#define ZEL_EMU_PLUMBING_ATTACH_STATE_H

#include "handset_dir_handle.h"
#include "handset_segment.h"

#include <string>

namespace zel {

enum class attach_state {
    not_loaded,   // no time service library has attached in this process
    attached,     // to the handset that runs in its directory now
    not_attached, // to no handset: none ran there, or it was refused (why)
    gone,         // to a handset since halted, or booted anew (why)
};

struct attach_report {
    attach_state state = attach_state::not_loaded;
    std::string why; // one line, for not_attached and gone
};

// By the library's attach: the directory it attached to, the segment it
// mapped (null when none) and, when none, why not.
void attach_note(const std::string& dir, const handset_segment* mapped, const std::string& why);

// The attach as it stands now, looked at against the directory: system
// calls by the dozen (the directory, the segment's name, a mapping).
attach_report attach_state_now();
// The same, looked at against the handset directory `dir`, which the caller
// has open: attached only when the segment it maps now is the one this
// process attached to.
attach_report attach_state_now(const dir_handle& dir);

// The segment the library mapped at its attach, null when none: a caller
// that asks often reads its header (whether it is still up) without a
// system call, and looks with attach_state_now() only when it is not, or
// now and then.
const handset_segment* attach_mapped();

} // namespace zel

#endif
