/*
 * The core library's calls that every subsystem uses: 32-bit division with
 * quotient and remainder, memory copy, the shared data section, the notice
 * to the kernel, and the module's entry. The registry, events, library
 * loading and the platform clock have headers of their own beside this one.
 *
 * Some calls are inline, their bodies the chosen binding's: the build names
 * the binding's header in ZEL_PLATFORM_CORE_INLINE (platform/<binding>/
 * core_inline.h), which this header includes at its end.
 */
#ifndef ZEL_PLATFORM_CORE_H
#define ZEL_PLATFORM_CORE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Unsigned 32-bit division: the quotient, and the remainder through `rem`.
 * A divisor of 0 gives quotient 0 and remainder 0 (the device faults). */
static inline uint32_t core_udiv32(uint32_t dividend, uint32_t divisor, uint32_t* rem);

/* Copies `size` bytes; either address may be unaligned. */
static inline void core_memcpy(void* dst, const void* src, uint32_t size);

/* The module's shared data section: CORE_SHARED_SECTION_SIZE bytes seen by
 * every process of the handset, zero when the handset boots. In a process
 * where no handset runs it is a private zeroed section. */
#define CORE_SHARED_SECTION_SIZE 1024u
void* core_shared_section(void);

/* Kernel I/O control: TRUE (1) or FALSE (0); `returned` may be null. */
int core_kernel_io_control(uint32_t code, const void* in, uint32_t in_size, void* out,
                           uint32_t out_size, uint32_t* returned);

/* Whether this process is attached to a handset that runs: 1; or 0 when
 * it works on a private zero record (none ran where it attached, its
 * directory was refused, or that handset has been halted since), with the
 * reason as one line in `why`, cut to `size` bytes with its NUL (`why` may
 * be null when `size` is 0). On the device every process is attached. */
uint32_t core_attachment(char* why, uint32_t size);

/* Asks the platform to stop thread attach and detach notifications for
 * the module. */
void core_disable_thread_calls(void* module);

/* The module's entry, which the platform calls in every process that loads
 * the module: with DLL_PROCESS_ATTACH once it is loaded, before any other
 * call into it, and with DLL_PROCESS_DETACH when it is unloaded or the
 * process ends. `module` is the module's handle. The result is 1.
 * The module names it once, in one of its sources, with
 * CORE_MODULE_ENTRY(entry); the binding supplies what makes the platform
 * call it. */
#define DLL_PROCESS_DETACH 0u
#define DLL_PROCESS_ATTACH 1u
typedef int (*core_module_entry)(void* module, uint32_t reason, void* reserved);

#ifdef __cplusplus
}
#endif

#ifndef ZEL_PLATFORM_CORE_INLINE
#error "the build names the platform binding's core_inline.h in ZEL_PLATFORM_CORE_INLINE"
#endif
#include ZEL_PLATFORM_CORE_INLINE /* the binding's inline bodies and CORE_MODULE_ENTRY */

#endif
