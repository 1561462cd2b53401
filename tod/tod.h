// The time of day: the base pair in the shared record, the client time
// calls, the uptime base and the notice to the kernel.
//
//   now_stamp.cpp        time_now_stamp, on which every query rests
//   time_get.cpp         time_get, time_get_ms, time_get_secs, time_get_uptime_ms
//   set_apps_bases.cpp   time_tod_set_apps_bases and the bases notice
//   uptime.cpp           uptime_rebase, uptime_base_init
//   rebase.cpp           the periodic re-base task (tod/rebase.h)
//
// Lock discipline: the base pair and the uptime base are read and written
// only under the interrupt lock, as one unit each; the stamp arithmetic runs
// after the lock is released, and notices go to the kernel after it is
// released. Any caller may already hold the lock (the re-base task does):
// the nested taking then leaves it held.
#ifndef ZEL_TOD_TOD_H
#define ZEL_TOD_TOD_H

#include "zel_time.h"

#include <stdint.h>

// The kernel I/O control that carries every time notice: device type
// 0x0101, function 0xBBC, buffered, any access.
#define IOCTL_TIME_NOTICE 0x01012EF0u

#define TIME_NOTICE_BASES 0u
#define TIME_NOTICE_SETTINGS 4u

// The records the kernel receives; every field a little-endian 32-bit word.
typedef struct time_notice_bases_record {
    uint32_t kind; // TIME_NOTICE_BASES
    uint32_t tick; // base tick of the new pair
    uint32_t stamp_low;
    uint32_t stamp_high;
} time_notice_bases_record;

typedef struct time_notice_settings_record {
    uint32_t kind; // TIME_NOTICE_SETTINGS
    uint32_t use_gsm_network_time;
    uint32_t apps_to_modem_time_offset;
} time_notice_settings_record;

static_assert(sizeof(time_notice_bases_record) == 16, "the bases notice is 16 bytes");
static_assert(sizeof(time_notice_settings_record) == 12, "the settings notice is 12 bytes");

// The current stamp by the base pair in force. `dst` may be the shared
// base stamp itself (the re-base task's use, with the lock held).
void time_now_stamp(time_stamp* dst);
void time_notice_bases(timetick tick, const time_stamp* stamp);
// Moves the uptime base from old to new time-stamp milliseconds; the caller
// holds the interrupt lock.
void uptime_rebase(const u64* m_old, const u64* m_new);
void uptime_base_init(void);

#endif
