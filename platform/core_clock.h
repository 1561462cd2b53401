/*
 * The core library's platform clock and time zone, as the library makes
 * them: the clock read into and set from a SYSTEMTIME, the time-zone
 * information read and written as a TIME_ZONE_INFORMATION record, and
 * whether daylight saving is in effect.
 *
 * Callers. The time event thread reads the clock; the network-time
 * callback reads and writes the time zone, sets the daylight state and
 * sets the clock. No lock of the library may be held around these calls:
 * the time-zone calls reach the registry hive.
 *
 * The clock is kept by the handset's kernel on the sleep clock's time
 * line: the host machine's UTC when the handset booted, advanced by the
 * ticks counted since, and moved by an offset when it is set. It is read
 * and set as universal time (UTC), never as local time: the time zone is
 * information beside it, not applied to it, and network time sets the
 * clock the same way. A manual sleep clock holds it still; advancing the
 * count moves it. The host machine's own clock is never touched. The clock
 * does not survive a halt: each boot starts again from the host machine's
 * UTC.
 *
 * The time zone and the daylight state are kept by the kernel and persist
 * in the registry hive across boots (see the kernel's time_zone.h).
 */
#ifndef ZEL_PLATFORM_CORE_CLOCK_H
#define ZEL_PLATFORM_CORE_CLOCK_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A calendar time, 16 bytes. It checks nothing itself: the clock refuses a
 * date that does not exist. */
typedef struct SYSTEMTIME {
    uint16_t year;         /* 1601 to 30827 */
    uint16_t month;        /* 1 to 12 */
    uint16_t day_of_week;  /* 0 = Sunday to 6; the clock ignores it when set */
    uint16_t day;          /* 1 to the month's length (Gregorian) */
    uint16_t hour;         /* 0 to 23 */
    uint16_t minute;       /* 0 to 59 */
    uint16_t second;       /* 0 to 59 */
    uint16_t milliseconds; /* 0 to 999 */
} SYSTEMTIME;

#define SYSTEMTIME_YEAR_MIN 1601u
#define SYSTEMTIME_YEAR_MAX 30827u

/* The time zone, 172 bytes. Universal time = local time + bias (minutes). */
typedef struct TIME_ZONE_INFORMATION {
    int32_t bias;               /* offset 0 */
    char16_t standard_name[32]; /* offset 4 */
    SYSTEMTIME standard_date;   /* offset 68 */
    int32_t standard_bias;      /* offset 84 */
    char16_t daylight_name[32]; /* offset 88 */
    SYSTEMTIME daylight_date;   /* offset 152 */
    int32_t daylight_bias;      /* offset 168 */
} TIME_ZONE_INFORMATION;

#define TIME_ZONE_ID_UNKNOWN 0u /* the read failed */
#define TIME_ZONE_ID_STANDARD 1u
#define TIME_ZONE_ID_DAYLIGHT 2u

/* Writes the clock's universal time, day_of_week included. Where no
 * handset runs, the time of a handset that booted at 1970-01-01 00:00:00. */
void core_clock_get(SYSTEMTIME* out);

/* Sets the clock to the universal time `in` (day_of_week is not read) and
 * notes it in the handset's log. 1 on success. 0, with the clock left as
 * it was, for a field out of range (a month of 13, a day 0 or past the
 * month's end, 29 February of a year that is not a Gregorian leap year, an
 * hour of 24, a minute or second of 60, 1000 milliseconds, a year outside
 * SYSTEMTIME_YEAR_MIN..MAX), for a null `in`, and where no handset runs. */
uint32_t core_clock_set(const SYSTEMTIME* in);

/* Copies the time-zone information into *out and returns
 * TIME_ZONE_ID_DAYLIGHT while daylight saving is in effect, else
 * TIME_ZONE_ID_STANDARD. A handset whose hive holds no time zone yet is on
 * UTC: all zero, standard. TIME_ZONE_ID_UNKNOWN (0), *out untouched, when
 * it cannot be read: no handset, a null `out`, or a hive that cannot be
 * read. */
uint32_t core_time_zone_get(TIME_ZONE_INFORMATION* out);

/* Replaces the time-zone information, as given, in the kernel and in the
 * hive (durable once the registry is flushed); the daylight state is not
 * changed. Non-zero on success; 0, with nothing changed, for a null `in`,
 * where no handset runs, or when the hive cannot be written (none yet, or
 * an error). */
uint32_t core_time_zone_set(const TIME_ZONE_INFORMATION* in);

/* Tells the kernel whether daylight saving is in effect: 1 yes, 0 no (any
 * other value counts as 1). Kept like the time zone; no result. */
void core_daylight_set(uint32_t in_effect);

#ifdef __cplusplus
}
#endif

#endif
