#include "tod/now_stamp.h"
#include "tod/tod.h"

// The destination may be the shared base stamp itself (the re-base task's
// use, with the lock held): the copy is then onto itself and the addition
// advances it in place.
void time_now_stamp(time_stamp* dst) { time_now_stamp_with(dst, nullptr); }
