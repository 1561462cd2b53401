#include "lock_owner.h"

#include "thread_facts.h"

namespace zel {

namespace {

// The last holder found to be of a process of this handset, by this thread:
// a holder kept long (a stopped one, the start-up's handshake) is then
// looked up in the maps only once.
thread_local uint32_t t_member_tid, t_member_pid;
thread_local const void* t_member_word;

} // namespace

bool lock_owner_dead(uint32_t tid, const void* word) {
    const thread_facts holder = thread_facts_read(tid);
    if (holder.run == thread_run::gone)
        return true;
    if (holder.pid == 0) // no /proc: alive, as far as anyone can tell
        return false;
    if (holder.pid == t_member_pid && tid == t_member_tid && word == t_member_word)
        return false;
    if (process_maps_same(holder.pid, word) == mapping_share::does_not)
        return true;
    t_member_tid = tid;
    t_member_pid = holder.pid;
    t_member_word = word;
    return false;
}

} // namespace zel
