// Time values: 64-bit arithmetic on two 32-bit words, time stamps and the
// calendar.
//
//   u64_words.h          u64_set, u64_low, u64_copy
//   u64_add.h            u64_add32, u64_sub32, u64_add, u64_sub
//   u64_mul_div.h        u64_mul32, u64_div16
//   u64_shift.h          u64_shift
//   stamp_add_ticks.h    time_stamp_add_ticks
//   stamp_convert.h      time_stamp_to_ms, time_stamp_to_secs, time_stamp_from_secs
//   calendar_tables.cpp  the cycle and month tables
//   jul_from_secs.cpp    time_jul_from_secs (exported)
//   jul_to_secs.cpp      time_jul_to_secs (exported)
//
// A u64 is low word first, arithmetic modulo 2^64. Every operation reads all
// of its sources before it writes, so a destination may be a source. There
// is no 64-bit division: u64_div16 divides in three 32-bit steps by
// divisors from 1 to 65,535 only.
//
// The u64 family and the stamp operations are static inline, one family per
// header, because every time query runs them: as calls between files they
// cost more than the query's locked stretch, and their constant divisors
// and shift counts become multiplies and straight shifts only where they
// are seen. The calendar stays out of line.
//
// Stamp: bits 63..16 count periods of 1.25 ms (800 a second), bits 15..0 fine
// units, 49,152 to a period and 1,200 to a sleep-clock tick; epoch
// 1980-01-06 00:00:00. Normalised means a sub-period count below 49,152.
// Nothing here keeps state or takes a lock: a caller working on a shared
// stamp holds the interrupt lock.
#ifndef ZEL_TIMEVAL_TIMEVAL_H
#define ZEL_TIMEVAL_TIMEVAL_H

#include "platform/core.h"
#include "zel_time.h"

#include <stdint.h>

// The u64 family:
//   u64_set(dst, high, low)     dst = high * 2^32 + low
//   u64_low(src)                the low 32 bits
//   u64_copy(dst, src)          dst may be at any address: off a 4-byte
//                               boundary it is written with the platform's
//                               memory copy
//   u64_add32(v, x), u64_sub32(v, x)   v = v + x, v = v - x
//   u64_add(dst, a, b), u64_sub(dst, a, b)
//   u64_mul32(dst, src, m)      the low 64 bits of src * m
//   u64_div16(dst, src, d)      dst = src / d, rounded down; returns the
//                               remainder. d must be 1 to 65,535: a larger
//                               one overflows the 32-bit steps.
//   u64_shift(v, n)             n > 0 shifts left, n < 0 shifts right
//                               logically (zeros enter at the top); |n| >= 64
//                               clears the value
#include "u64_add.h"
#include "u64_mul_div.h"
#include "u64_shift.h"
#include "u64_words.h"

// One second in the stamp's raw value: 800 periods shifted left by 16.
#define STAMP_ONE_SECOND 0x3200000u
#define STAMP_FINE_PER_PERIOD 49152u // 0xC000
#define STAMP_FINE_PER_TICK 1200u

// The stamp operations:
//   time_stamp_add_ticks(stamp, ticks)  adds elapsed ticks (a difference
//       modulo 2^32) in place and normalises the stamp, whatever sub-period
//       count it held; reads chip_factor and chip_factor_shift, set at
//       process attach
//   time_stamp_to_ms(stamp)  replaces the stamp by its milliseconds since
//       the epoch, nearest with halves up after the sub-period count is
//       rounded down to quarter ms
//   time_stamp_to_secs(stamp)  whole seconds since the epoch, rounded down,
//       low 32 bits
//   time_stamp_from_secs(secs)  the stamp of a seconds count; sub-period
//       count 0, below 2^58
#include "stamp_add_ticks.h"
#include "stamp_convert.h"

// The calendar: a 4-year cycle of 1,461 days beginning with a leap year;
// cycle 0 begins on 1980-01-01, a Tuesday, five days before the epoch.
#define JUL_EPOCH_OFFSET_SECS 432000u // 1980-01-01 to 1980-01-06
#define JUL_CYCLE_DAYS 1461u          // 208 weeks and 5 days

// day_of_week (0 = Monday) of 1 January of years 0 to 3 of cycle 0.
extern const uint16_t cycle_year_weekday[4];
// Day of the cycle on which years 0 to 3 begin, then the cycle's length.
extern const uint16_t cycle_year_start[5];
// Day of the year on which months 1 to 12 begin, then the year's length.
extern const uint16_t leap_month_start[13];
extern const uint16_t normal_month_start[13];
// The month table of a year of the cycle, by whether it is the leap year:
// [0] normal_month_start, [1] leap_month_start.
extern const uint16_t* const month_start_of_year[2];

// The quotient of dividend / divisor; the remainder, which the caller knows
// to fit 16 bits, through *remainder. Inline so that the constant divisors
// of the calendar reach the division.
static inline uint32_t div_rem16(uint32_t dividend, uint32_t divisor, uint16_t* remainder) {
    uint32_t r;
    uint32_t q = core_udiv32(dividend, divisor, &r);
    *remainder = static_cast<uint16_t>(r);
    return q;
}

#endif
