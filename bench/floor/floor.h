/* The floor of a time query: the work no design of the query can leave
 * out, in plain C, out of line as the library's calls are, for the
 * benchmarks to run beside the library's calls in the same process
 * (bench_floor.cpp). The lock is a word of its own, the base pair a record
 * of its own on another cache line, both in shared memory mapped at run
 * time as the handset's segment is; the counter is the live handset's own
 * register, read as the library reads it. */
#ifndef ZEL_BENCH_FLOOR_FLOOR_H
#define ZEL_BENCH_FLOOR_FLOOR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Where the floors' counter lies, and the id the lock word is taken with;
 * maps the floors' record at the first call. 0 when it cannot be mapped. */
int floor_attach(const volatile uint32_t* count, uint32_t tid);

/* time_get's work: take the lock (compare-and-swap), copy the 8-byte base
 * stamp and the base tick, read the counter until two reads agree,
 * release, then add the elapsed ticks to the stamp in 32-bit arithmetic. Released as the lock
 * was before (an exchange, a second locked instruction) or as it is now
 * (a load and a plain store). */
uint64_t floor_time_get_exchange(void);
uint64_t floor_time_get_store(void);

/* time_get_ms's, time_get_secs's and time_get_uptime_ms's: time_get's
 * work and their conversions (the uptime's stretch copies the uptime base
 * too), released by an exchange. */
uint64_t floor_time_get_ms_exchange(void);
uint32_t floor_time_get_secs_exchange(void);
uint64_t floor_time_get_uptime_ms_exchange(void);

/* timetick_get's work: the same lock around the counter read alone. */
uint32_t floor_timetick_exchange(void);
uint32_t floor_timetick_store(void);

/* One locked instruction on a word of this core's cache, and nothing else:
 * the host's price of each one the floors hold. */
uint32_t floor_locked_instruction(void);

#ifdef __cplusplus
}
#endif

#endif
