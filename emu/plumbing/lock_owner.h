// How a taker of one of the handset's locks, kept waiting, judges the
// holder its lock word names. The holder is dead, and its lock free to take
// over, when that thread is gone (no such thread, or a dead one its parent
// has not reaped yet), or when it is no thread of a process of this handset
// (its process does not map the segment the word lies in: a corrupted word,
// or the id of a dead holder that a stranger's new thread took). A stopped
// holder is alive: it goes on when continued, and taking over its stretch
// could corrupt what it guards. Where /proc cannot tell, the holder is
// taken for alive.
#ifndef ZEL_EMU_PLUMBING_LOCK_OWNER_H
#define ZEL_EMU_PLUMBING_LOCK_OWNER_H

#include <cstdint>

namespace zel {

// `word` is the lock word's address in this process. Slow (reads /proc);
// for takers that have already waited.
bool lock_owner_dead(uint32_t tid, const void* word);

} // namespace zel

#endif
