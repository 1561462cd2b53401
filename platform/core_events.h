/*
 * The core library's named events, waits and sleep, as the library makes
 * them: create or open an event by name, set it, wait for any of several,
 * release a handle; sleep; and the calling thread's last error.
 *
 * Callers. The time event thread makes its three events once and waits on
 * them for the system's life; the network-time callback makes, sets and
 * releases one. No lock of the library is held, or needed, around these
 * calls, and none may be held across a wait or a sleep.
 *
 * Namespace. One kernel object namespace for the whole handset: an event
 * made by name in one process is the same event in every other process of
 * the handset. Names are wide strings (char16_t), 1 to CORE_EVENT_NAME_MAX
 * units, compared unit by unit (case-sensitive), with no backslash. An
 * event lives while a handle of any process is open on it; when the last
 * is released it goes, and the name with it.
 *
 * Handles belong to the process that made them and are checked at every
 * call: a handle that was released, one of another process, or any value
 * the kernel did not give this process is refused (ERROR_INVALID_HANDLE),
 * never followed. Null is never a handle.
 *
 * Time. Time-outs and sleeps are milliseconds measured on the sleep
 * clock, like every timer of the handset: with a manual clock they end
 * only when the count is advanced far enough.
 */
#ifndef ZEL_PLATFORM_CORE_EVENTS_H
#define ZEL_PLATFORM_CORE_EVENTS_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A kernel object handle; opaque. */
typedef struct core_object* core_handle;

#define CORE_EVENT_NAME_MAX 260u
#define MAXIMUM_WAIT_OBJECTS 64u

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0u
#define WAIT_TIMEOUT 0x102u
#define WAIT_FAILED 0xFFFFFFFFu

/* Last errors these calls leave. The first four are the registry's too
 * (core_registry.h): each header defines them, the same, so that a value
 * that drifts in one is a redefinition the compiler reports. */
#define ERROR_SUCCESS 0u
#define ERROR_INVALID_HANDLE 6u     /* released, another process's, or never given */
#define ERROR_NOT_ENOUGH_MEMORY 8u  /* the namespace's tables are full */
#define ERROR_INVALID_PARAMETER 87u /* a bad count, wait-all, or duplicate handle */
#define ERROR_NOT_SUPPORTED 50u     /* a manual-reset event */
#define ERROR_INVALID_NAME 123u     /* too long, or with a backslash */
#define ERROR_ALREADY_EXISTS 183u   /* create-or-open found the name */

/* The calling thread's last error, as the last of these calls that sets
 * one left it. */
uint32_t core_get_last_error(void);

/* Creates or opens the event `name`. `security` is ignored (pass null).
 * Only auto-reset events are kept: a non-zero `manual_reset` fails with
 * ERROR_NOT_SUPPORTED. A new event is signalled when `initial_state` is
 * non-zero. A null or empty name makes an event of this handle's own that
 * no name reaches.
 *   - the name exists: a new handle to the same event, the two flags
 *     ignored, last error ERROR_ALREADY_EXISTS;
 *   - it does not: a new event, last error ERROR_SUCCESS;
 *   - failure: null, last error ERROR_INVALID_NAME, ERROR_NOT_SUPPORTED or
 *     ERROR_NOT_ENOUGH_MEMORY. */
core_handle core_event_create(const void* security, uint32_t manual_reset, uint32_t initial_state,
                              const char16_t* name);

/* Signals the event: it stays signalled until one wait is released by it,
 * then resets itself. Signals are not counted: several before a wait
 * release one wait. 1, or 0 with ERROR_INVALID_HANDLE. */
uint32_t core_event_set(core_handle event);

/* Waits until one of `count` events is signalled, or `timeout_ms` (on the
 * sleep clock) has passed; INFINITE waits for ever, 0 only looks.
 * `wait_all` must be 0. Returns WAIT_OBJECT_0 + the index of the signalled
 * event with the smallest index, and resets that one only: the others stay
 * signalled for the next wait. WAIT_TIMEOUT when the time ran out.
 * WAIT_FAILED with ERROR_INVALID_PARAMETER for a count of 0 or more than
 * MAXIMUM_WAIT_OBJECTS, a non-zero wait_all, or the same handle or event
 * twice; with ERROR_INVALID_HANDLE when a handle is refused (also when it
 * is released by another thread during the wait). */
uint32_t core_wait_for_multiple(uint32_t count, const core_handle* handles, uint32_t wait_all,
                                uint32_t timeout_ms);

/* Releases the handle: 1, or 0 with ERROR_INVALID_HANDLE. The handle is
 * refused from then on. */
uint32_t core_close_handle(core_handle handle);

/* Sleeps `ms` milliseconds of sleep-clock time; 0 gives the processor up
 * once, INFINITE sleeps for ever. */
void core_sleep(uint32_t ms);

#ifdef __cplusplus
}
#endif

#endif
