// The host layout of the executive layer's opaque task and timer records.
#ifndef ZEL_PLATFORM_LINUX_VEK_RECORDS_H
#define ZEL_PLATFORM_LINUX_VEK_RECORDS_H

#include "platform/vek.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zel {

struct task_record {
    std::atomic<uint32_t> sigs;
    uint32_t pid;
    uint32_t tid;
    uint32_t priority;
};

// Fixed-width fields: a record in shared memory lies alike for a 32-bit
// and a 64-bit process of one handset.
struct timer_record {
    uint64_t task; // the vek_task* of the process that armed the timer
    uint32_t mask;
    uint32_t armed;
    uint64_t deadline; // on the clock's time line, in ticks
};
static_assert(offsetof(task_record, priority) == 12);
static_assert(offsetof(timer_record, mask) == 8 && offsetof(timer_record, deadline) == 16);

inline vek_task* timer_task(const timer_record& r) {
    return reinterpret_cast<vek_task*>(static_cast<uintptr_t>(r.task));
}
inline uint64_t task_word(vek_task* t) {
    return reinterpret_cast<uintptr_t>(t);
}

static_assert(sizeof(task_record) <= sizeof(vek_task));
static_assert(sizeof(timer_record) <= sizeof(vek_timer));

inline task_record* task_rec(vek_task* t) {
    return reinterpret_cast<task_record*>(t);
}
inline timer_record* timer_rec(vek_timer* t) {
    return reinterpret_cast<timer_record*>(t);
}

} // namespace zel

#endif
