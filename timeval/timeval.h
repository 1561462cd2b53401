// Time values: 64-bit arithmetic on two 32-bit words, time stamps and the
// calendar.
//
//   u64_words.cpp        u64_set, u64_low, u64_copy
//   u64_add.cpp          u64_add32, u64_sub32, u64_add, u64_sub
//   u64_mul_div.cpp      u64_mul32, u64_div16
//   u64_shift.cpp        u64_shift
//   stamp_add_ticks.cpp  time_stamp_add_ticks
//   stamp_convert.cpp    time_stamp_to_ms, time_stamp_to_secs, time_stamp_from_secs
//   calendar_tables.cpp  the cycle and month tables
//   jul_from_secs.cpp    time_jul_from_secs (exported)
//   jul_to_secs.cpp      time_jul_to_secs (exported)
//
// A u64 is low word first, arithmetic modulo 2^64. Every operation reads all
// of its sources before it writes, so a destination may be a source. There
// is no 64-bit division: u64_div16 divides in three 32-bit steps by
// divisors from 1 to 65,535 only.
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

void u64_set(u64* dst, uint32_t high, uint32_t low);
uint32_t u64_low(const u64* src);
// dst may be at any address: off a 4-byte boundary it is written with the
// platform's memory copy.
void u64_copy(void* dst, const u64* src);
void u64_add32(u64* v, uint32_t addend);
void u64_sub32(u64* v, uint32_t subtrahend);
void u64_add(u64* dst, const u64* a, const u64* b);
void u64_sub(u64* dst, const u64* a, const u64* b);
// The low 64 bits of src * multiplier.
void u64_mul32(u64* dst, const u64* src, uint32_t multiplier);
// dst = src / divisor, rounded down; returns the remainder. The divisor must
// be 1 to 65,535: a larger one overflows the 32-bit steps.
uint16_t u64_div16(u64* dst, const u64* src, uint32_t divisor);
// n > 0 shifts left, n < 0 shifts right logically (zeros enter at the top);
// |n| >= 64 clears the value.
void u64_shift(u64* v, int32_t n);

// One second in the stamp's raw value: 800 periods shifted left by 16.
#define STAMP_ONE_SECOND 0x3200000u
#define STAMP_FINE_PER_PERIOD 49152u // 0xC000
#define STAMP_FINE_PER_TICK 1200u

// Adds elapsed ticks (a difference modulo 2^32) in place and normalises the
// stamp, whatever sub-period count it held. Reads chip_factor and
// chip_factor_shift, set at process attach.
void time_stamp_add_ticks(time_stamp* stamp, timetick ticks);
// Replaces the stamp by its milliseconds since the epoch, nearest with
// halves up after the sub-period count is rounded down to quarter ms.
void time_stamp_to_ms(time_stamp* stamp);
// Whole seconds since the epoch, rounded down, low 32 bits.
uint32_t time_stamp_to_secs(const time_stamp* stamp);
// The stamp of a seconds count; sub-period count 0, below 2^58.
time_stamp time_stamp_from_secs(uint32_t secs);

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
