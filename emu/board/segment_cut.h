// The board's end when its own segment is cut short under it. The
// handset's user may shrink its shared memory (ftruncate) at any time; any
// thread of the board that then touches the cut part faults with SIGBUS.
// That handset is gone, but the board ends with a line in the handset's log
// (its standard error is the log) and exit status 1, rather than as a
// crash: a fault anywhere else is left to the default action.
#ifndef ZEL_EMU_BOARD_SEGMENT_CUT_H
#define ZEL_EMU_BOARD_SEGMENT_CUT_H

#include <cstddef>

namespace zel {

// From now on, a SIGBUS inside [segment, segment + size) ends the board.
void segment_cut_watch(const void* segment, size_t size);

} // namespace zel

#endif
