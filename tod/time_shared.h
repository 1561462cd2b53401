// time_shared_state: the one record of the handset that every process sees,
// in the module's shared data section. Zero when the handset boots; never
// saved. Every field below is read and written under the interrupt lock,
// except tick_rate (written with the same value by every attach) and the
// start-up's own fields, whose rules are given where they are used.
#ifndef ZEL_TOD_TIME_SHARED_H
#define ZEL_TOD_TIME_SHARED_H

#include "platform/vek.h"
#include "zel_time.h"

#include <stdint.h>

typedef struct time_shared_state {
    uint8_t startup_done;       // 1 once the one-time start-up has begun
    uint32_t uptime_valid;      // 1 once the uptime base is fixed
    u64 uptime_base_ms;         // time-stamp milliseconds at which uptime is 0
    uint32_t rebase_ext_module; // extension library as the re-base task loaded it
    uint32_t rebase_period_ms;  // re-base period
    time_stamp base_stamp;      // the base pair: the stamp, true at...
    timetick base_tick;         // ...this counter value
    vek_timer rebase_timer;
    vek_task rebase_task;
    timetick ms_last_tick; // counter up to which whole seconds are in ms_total
    uint32_t ms_total;     // the handset's millisecond count at ms_last_tick
    uint32_t tick_rate;    // counter ticks per second, 32,768
} time_shared_state;

// Every field at the same place for every process of a handset, whatever
// its word size: a 64-bit board and a 32-bit client read one record.
#ifdef __cplusplus
#include <cstddef>
static_assert(offsetof(time_shared_state, uptime_valid) == 4);
static_assert(offsetof(time_shared_state, uptime_base_ms) == 8);
static_assert(offsetof(time_shared_state, rebase_ext_module) == 16);
static_assert(offsetof(time_shared_state, rebase_period_ms) == 20);
static_assert(offsetof(time_shared_state, base_stamp) == 24);
static_assert(offsetof(time_shared_state, base_tick) == 32);
static_assert(offsetof(time_shared_state, rebase_timer) == 40);
static_assert(offsetof(time_shared_state, rebase_task) == 104);
static_assert(offsetof(time_shared_state, ms_last_tick) == 168);
static_assert(offsetof(time_shared_state, ms_total) == 172);
static_assert(offsetof(time_shared_state, tick_rate) == 176);
static_assert(sizeof(time_shared_state) == 184);
#endif

// This process's view of the record; set at process attach.
extern time_shared_state* time_shared;

#endif
