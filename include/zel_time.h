/*
 * zel_time: the time service of the handset's application processor.
 *
 * Any thread of any process may make these calls. All time runs on the
 * 32,768 Hz sleep clock that both processors see; the time of day is a base
 * pair (a time stamp and the counter value at which it was true) kept once for
 * the whole handset and installed by the modem side.
 *
 * Epoch of time stamps and seconds counts: 1980-01-06 00:00:00.
 *
 * What a caller must know:
 *
 *  - A process attaches when the library is loaded, before main runs in a
 *    program linked with it: to the handset whose directory ZEL_HANDSET
 *    names, else the user's default one ($XDG_STATE_HOME/zel-time/handset,
 *    else ~/.local/state/zel-time/handset). Setting ZEL_HANDSET later in the
 *    process changes nothing: start the process with it. A process belongs
 *    to the boot it attached to; after its handset is halted and booted
 *    again, start the process again.
 *
 *  - Where no handset runs there (or its directory is refused, being
 *    another user's or writable by others), the process answers from a
 *    private zero record: the counter holds at 0 and the time is the
 *    epoch's, and no time call fails or says so. zel_time_attached() tells
 *    whether the process is attached, and if not why, in the words
 *    `zeltime` uses.
 *
 *  - Every time call takes the handset's interrupt lock for a few loads.
 *    The driver's one-time start-up holds it across its handshake with the
 *    modem, until the modem answers or the handshake's time-out of
 *    50,000,000 ticks (about 25 minutes of the sleep clock) has passed; a
 *    time call of any process waits that long with it, as on the device.
 *    So does a call while the lock's holder is stopped (by a debugger, say).
 *
 *  - The type names u64, time_stamp, timetick, tick_unit and jul_date, and
 *    the TICK_UNIT_ names, carry no prefix: they are the system's own, as
 *    its other components declare them. A program that has names of its own
 *    that clash keeps this header out of the sources that use those.
 *
 * The stream-driver entry points (TMS_) are declared in zel_time_driver.h.
 */
#ifndef ZEL_TIME_H
#define ZEL_TIME_H

#include "zel_time_version.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(ZEL_BUILDING_LIBRARY)
#define ZEL_API __attribute__((visibility("default")))
#else
#define ZEL_API
#endif

/* Unsigned 64-bit value as two 32-bit words, low word first (8 bytes,
 * little-endian): the memory layout of every stored or passed time stamp. */
typedef struct u64 {
    uint32_t low;
    uint32_t high;
} u64;

/* A u64 as the C type of the same value, and back. */
static inline uint64_t zel_u64_to_uint64(u64 v) {
    return (uint64_t)v.high << 32 | v.low;
}
static inline u64 zel_uint64_to_u64(uint64_t v) {
    u64 r;
    r.low = (uint32_t)v;
    r.high = (uint32_t)(v >> 32);
    return r;
}

/* Bits 63..16: periods of 1.25 ms (800 a second) since the epoch.
 * Bits 15..0: fine units within the period, 49,152 to a period, 1,200 to a
 * tick of the sleep clock. */
typedef u64 time_stamp;

/* A sleep-clock counter value or tick count. Counts wrap every 2^32 ticks
 * (131,072 s, about 36.4 hours); a difference is later minus earlier,
 * modulo 2^32. */
typedef uint32_t timetick;

/* Unit codes of tick conversions; an unlisted code means ticks. */
typedef uint32_t tick_unit;
#define TICK_UNIT_TICKS 0u
#define TICK_UNIT_USEC 1u  /* microseconds, in steps of 100 */
#define TICK_UNIT_MSEC 2u  /* milliseconds, rounded half up */
#define TICK_UNIT_SECS 3u  /* whole seconds, truncated */
#define TICK_UNIT_MINS 4u  /* whole minutes, truncated */
#define TICK_UNIT_HOURS 5u /* whole hours, truncated */

/* Tick calls. */

/* The counter, read under the handset's interrupt lock. */
ZEL_API timetick timetick_get(void);
/* The counter, read without the lock (two reads that agree). */
ZEL_API timetick timetick_get_safe(void);
/* One millisecond count for the whole handset; wraps after 2^32 ms. */
ZEL_API uint32_t timetick_get_ms(void);
/* Ticks since start (modulo 2^32), converted to unit. */
ZEL_API uint32_t timetick_get_elapsed(timetick start, tick_unit unit);

/* Time of day. The modem owns the time; this side keeps a base pair, a
 * stamp and the counter value at which it was true, once for the handset,
 * and answers each query by adding the ticks elapsed since the base. */

/* Writes the current time stamp; returns 0. */
ZEL_API uint32_t time_get(time_stamp* dst);
/* Writes the current time in milliseconds since the epoch. */
ZEL_API void time_get_ms(u64* dst);
/* Whole seconds since the epoch, low 32 bits. */
ZEL_API uint32_t time_get_secs(void);
/* Writes the milliseconds since the uptime base; uptime runs on without a
 * jump when the time of day changes. */
ZEL_API void time_get_uptime_ms(u64* dst);
/* Installs a new base pair: `stamp` was the time at counter value `tick`,
 * at or before this call. Called by the modem side with every pair the
 * modem sends. */
ZEL_API void time_tod_set_apps_bases(timetick tick, const time_stamp* stamp);

/* The process's attachment. */

/* 1 when this process is attached to a handset that runs, so that the
 * calls above answer from it; 0 when it answers from the private zero
 * record (no handset ran in its directory when it attached, the directory
 * was refused, or that handset has been halted since), with the reason as
 * one line in `why`: at most `size` bytes with the terminating NUL, cut
 * short to fit (`why` may be null when `size` is 0). */
ZEL_API uint32_t zel_time_attached(char* why, uint32_t size);

/* Calendar calls. A plain 4-year cycle: every year divisible by 4 is a leap
 * year, so 2100 has a 29 February here and every later date is one day
 * behind the Gregorian one (day_of_week stays the true weekday). */

/* Calendar record; day_of_week counts from 0 = Monday to 6 = Sunday. */
typedef struct jul_date {
    uint16_t year;
    uint16_t month;
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t day_of_week;
} jul_date;

/* Writes all seven fields for a seconds count since the epoch. Over all 2^32
 * values it covers 1980-01-01 00:00:00 to 2116-02-06 06:28:15: counts from
 * 4,294,535,296 on are the five days before the epoch. */
ZEL_API void time_jul_from_secs(uint32_t secs, jul_date* out);
/* The seconds count of a date, modulo 2^32; the exact inverse of
 * time_jul_from_secs over its range. day_of_week is not read. Nothing is
 * range-checked: day, hour, minute and second enter linearly (day 32 is the
 * first of the next month, hour 24 midnight of the next day). A month above
 * 12 carries into the years as a day carries into the months (month 13 is
 * January of the next year); month 0 is December of the year before, the 31
 * days before January of `year`. Years before 1980 lie outside the range:
 * the cycle count (year - 1980) / 4 truncates toward zero, so 1977 to 1979
 * give the counts of 1981 to 1983. */
ZEL_API uint32_t time_jul_to_secs(const jul_date* date);

#ifdef __cplusplus
}
#endif

#endif /* ZEL_TIME_H */
