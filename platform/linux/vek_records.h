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

struct timer_record {
    vek_task* task; // a task of the process that armed the timer
    uint32_t mask;
    uint32_t armed;
    uint64_t deadline; // on the clock's time line, in ticks
};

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
