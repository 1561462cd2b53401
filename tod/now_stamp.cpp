#include "now_stamp.h"
#include "tod.h"

#include <stddef.h>

// Every query reads the base pair (and the uptime base) from the shared
// record, which starts on a cache line of its own; timetick_get_ms writes
// ms_last_tick and ms_total at every call. On the pair's line those writes
// would take the line from every core that queries the time.
static_assert(offsetof(time_shared_state, ms_last_tick) / 64 !=
                      offsetof(time_shared_state, base_tick) / 64 &&
                  offsetof(time_shared_state, ms_last_tick) / 64 !=
                      offsetof(time_shared_state, base_stamp) / 64,
              "the handset's millisecond count must not share the base pair's cache line");

// The destination may be the shared base stamp itself (the re-base task's
// use, with the lock held): the copy is then onto itself and the addition
// advances it in place.
void time_now_stamp(time_stamp* dst) {
    time_now_stamp_with(dst, nullptr);
}
