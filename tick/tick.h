// The tick source: this process's mapping of the sleep-clock register page,
// the counter reads, the handset's millisecond count and the tick
// conversions.
//
//   module_entry.cpp   process attach and detach, tick constants
//   tick_read.h        the stable counter read, inline
//   tick_read.cpp      timetick_get_safe and timetick_get
//   tick_ms.cpp        the handset-wide millisecond count
//   tick_convert.cpp   ticks to milliseconds and other units, elapsed ticks
//   scaled_div.cpp     a * 2^e / b with 32-bit divisions only
//
// The counter runs at 32,768 Hz on 32 bits and wraps every 2^32 ticks
// (131,072 s, about 36.4 hours); an elapsed count is later minus earlier,
// modulo 2^32, and raw counts are never compared by size.
#ifndef ZEL_TICK_TICK_H
#define ZEL_TICK_TICK_H

#include "zel_time.h"

#include <stdint.h>

#define TICK_PAGE_PHYS 0xC0100000u
#define TICK_PAGE_SIZE 0x1000u
#define TICK_COUNT_REG 4u   // byte offset of the counter, only read
#define TICK_CONTROL_REG 8u // byte offset of the control register
#define TICK_ENABLE 0x1u    // control bit 0: the counter runs

#define TICK_RATE_HZ 32768u    // sleep-clock ticks per second
#define CHIP_CLOCK_HZ 9830400u // reference clock: 300 periods a tick
#define CHIP_FACTOR_SHIFT 18u  // fraction bits of chip_factor

// Per process, valid from process attach to process detach.
extern volatile uint8_t* tick_page;
extern uint32_t chip_factor;       // 78,643,200: 300 in fixed point with 18 fraction bits
extern uint16_t chip_factor_shift; // 18

int time_module_entry(void* module, uint32_t reason, void* reserved);
void tick_clock_init(void);

// timetick_read_stable(): the counter as two consecutive reads agree on it;
// takes no lock.
#include "tick_read.h"

uint32_t timetick_to_ms(timetick ticks);
uint32_t timetick_to_unit(timetick ticks, tick_unit unit);

// floor(a * 2^e / b), and (a * 2^e) mod b through *rem; 0 and 0 when b is 0
// or 2^31 or more. Exact while the quotient fits 32 bits, else its low bits.
uint32_t scaled_div(uint32_t a, uint32_t b, uint16_t e, uint32_t* rem);
uint32_t scaled_div_round(uint32_t a, uint32_t b, uint16_t e);

#endif
