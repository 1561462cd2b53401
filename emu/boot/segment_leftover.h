// What a killed board leaves behind: its shared memory, named in
// DIR/shm.name. `halt` removes it, but DIR/shm.name is only a name: one
// written there by someone who wants another handset's memory gone must
// remove nothing.
#ifndef ZEL_EMU_BOOT_SEGMENT_LEFTOVER_H
#define ZEL_EMU_BOOT_SEGMENT_LEFTOVER_H

#include "emu/plumbing/handset_dir_handle.h"

namespace zel {

// Removes DIR/shm.name, and the segment it names when that has this user's
// handset form (handset_shm_name.h), is this user's alone, and either
// carries the handset's magic and the boot id of its name and the board
// that made it no longer runs, or was cut short (smaller than a handset's
// segment, which no handset can use).
void remove_leftover_segment(const dir_handle& dir);

} // namespace zel

#endif
