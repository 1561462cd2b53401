/*
 * The executive layer: the interrupt lock, tasks, one-shot timers that set
 * task signals, and the mapping of physical register pages.
 *
 * Lock discipline. There is one interrupt lock for the whole handset, shared
 * by every thread of every process. vek_int_lock returns 0 when the calling
 * thread did not hold it yet and took it now, non-zero when it already held
 * it; only a caller that got 0 calls vek_int_free, so an inner stretch never
 * releases an outer one. A locked stretch copies shared state and reads the
 * counter page; it does its arithmetic after release. A holder may keep the
 * lock for long (the start-up handshake polls the modem under it).
 *
 * Death and stop. On the device a holder can neither die nor be stopped
 * inside a locked stretch; on the host machine both happen, and the lock
 * keeps to this:
 *  - A holder that dies (killed, or its process ended) frees the lock for
 *    the next taker, whether or not its parent has reaped it yet: a taker
 *    that has waited 10 ms without the lock changing hands and finds the
 *    holder gone takes the lock over. So does one whose lock
 *    word names a thread of no process of this handset (a corrupted word).
 *    Whatever the dead holder's stretch had half done stays half done.
 *  - A holder that is stopped (a signal, Ctrl-Z, a debugger) is waited for,
 *    however long: taking over its stretch could corrupt the record. Every
 *    locked call of every process of the handset waits with it and goes on
 *    once it is continued. The wait is never silent: the board notes in
 *    the handset's log when a stopped thread has held the lock for more
 *    than a second and again when it lets go; `zeltime status` names the
 *    holder (process, thread, name, state and how long it has held the
 *    lock); and a command of `zeltime` that waits for the lock says on
 *    stderr, after a second, who holds it.
 * The fast path knows nothing of this: taking a free lock is one
 * compare-and-swap and releasing it one exchange, neither with a system
 * call or a clock read. (The board's watch marks a hold it has seen in the
 * lock word, and each release clears the mark: so it tells one long hold
 * from many short ones.)
 *
 * Task and timer records are storage that the caller owns and keeps for the
 * life of the task; they may sit in shared memory, but a task and its timers
 * belong to the process that defined them.
 *
 * Timers and waits are measured on the sleep clock: with a manual clock a
 * timer fires only when the count is advanced past its deadline.
 */
#ifndef ZEL_PLATFORM_VEK_H
#define ZEL_PLATFORM_VEK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque to the library; the layout is the executive layer's own. Each is
 * aligned to 8 bytes on every processor (a 32-bit x86 aligns a 64-bit word
 * to 4), so that a record holding one lies the same for every process of a
 * handset, whatever its word size. */
#ifdef __cplusplus
#define VEK_ALIGN8 alignas(8)
#else
#define VEK_ALIGN8 _Alignas(8)
#endif

typedef struct vek_task {
    VEK_ALIGN8 uint64_t words[8];
} vek_task;

typedef struct vek_timer {
    VEK_ALIGN8 uint64_t words[8];
} vek_timer;

typedef void (*vek_task_entry)(uint32_t parameter);

/* Inline: their bodies are the binding's (the header the build names in
 * ZEL_PLATFORM_VEK_INLINE, included below), so that a free lock is taken
 * and released without a call. */
static inline uint32_t vek_int_lock(void);
static inline void vek_int_free(void);

/* Starts a thread of this process running entry(parameter) with `task` as
 * its identity. No stack area is used (stack 0); the priority is recorded. */
void vek_def_task(vek_task* task, void* stack, uint32_t stack_size, uint32_t priority,
                  vek_task_entry entry, uint32_t parameter);

/* The calling task: the record passed to vek_def_task, or a record of the
 * calling thread's own for threads the layer did not start. */
vek_task* vek_self(void);

/* Binds the timer to set `mask` on `task` at expiry. */
void vek_def_timer(vek_timer* timer, vek_task* task, uint32_t mask);
/* Arms the timer to expire once, `ms` milliseconds of sleep-clock time from
 * now; arming an armed timer moves its deadline. */
void vek_set_timer(vek_timer* timer, uint32_t ms);

/* Blocks the calling task until a signal of `mask` is set; returns all of
 * the task's signals. Signals stay set until cleared. */
uint32_t vek_wait(uint32_t mask);
void vek_clr_sigs(vek_task* task, uint32_t mask);
/* Sets signals on a task and wakes it; returns the signals before. */
uint32_t vek_set_sigs(vek_task* task, uint32_t mask);

/* Maps a physical range into this process. The board has one such range,
 * the sleep-clock register page (0xC0100000, 0x1000 bytes); any other
 * range gives 0. */
void* get_virtual_address(uint32_t physical, uint32_t size, uint32_t flags);
/* Releases a mapping. Called at process detach, it leaves the pages in place
 * for as long as a thread of the process may still read through them: on
 * the device the process's other threads are gone before its detach runs;
 * on the host machine a process that exits with threads running keeps
 * the pages until it is gone, so that a call racing the exit reads the real
 * page. */
void free_virtual_address(void* address, uint32_t size);

#ifdef __cplusplus
}
#endif

#ifndef ZEL_PLATFORM_VEK_INLINE
#error "the build names the platform binding's inline lock in ZEL_PLATFORM_VEK_INLINE"
#endif
#include ZEL_PLATFORM_VEK_INLINE /* the binding's bodies of the lock's fast paths */

#endif
