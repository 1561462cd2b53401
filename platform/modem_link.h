/*
 * The modem link: the three libraries of the handset through which the
 * application processor reaches the modem, their file names, and the types
 * of the entry points the system calls. All arguments are unsigned 32-bit
 * unless given otherwise; the system uses no result but those said here.
 *
 *   smem.dll              smem_alloc, smsm_get_state
 *   the driver library    smsm_set_state, smsm_clr_state, smem_log_event
 *                         (its file name is the registry value "Dll" of
 *                         HKEY_LOCAL_MACHINE\Drivers\BuiltIn\Smem)
 *   trstai_extension.dll  time_tod_set_apps_bases_reg_event,
 *                         time_tod_request_apps_bases,
 *                         time_remote_set_user_time_external
 *
 * The extension calls back into the system: time_tod_set_apps_bases, on a
 * thread of its own, with every base pair the modem sends.
 *
 * None of these calls takes the interrupt lock or waits for it, so each may
 * be made with the lock held (the handshake does). The extension's calls
 * wait for the modem a bounded time (a few seconds at most); the shared
 * memory calls never wait.
 */
#ifndef ZEL_PLATFORM_MODEM_LINK_H
#define ZEL_PLATFORM_MODEM_LINK_H

#include "zel_time.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MODEM_LINK_SMEM_LIBRARY u"smem.dll"
#define MODEM_LINK_EXTENSION_LIBRARY u"trstai_extension.dll"

/* smem.dll. The shared-memory item `item` of `size` bytes, shared with the
 * modem, allocated at first use; null when it cannot be had (no handset,
 * an unknown item, the item exists with another size, or no room). */
typedef void* (*smem_alloc_fn)(uint32_t item, uint32_t size);
/* smem.dll. The 32-bit state word of shared-memory state entry `entry`,
 * as both processors see it; 0 for an entry that does not exist. */
typedef uint32_t (*smsm_get_state_fn)(uint32_t entry);

/* The driver library. Sets or clears `bits` in the state word of `entry`. */
typedef void (*smsm_set_state_fn)(uint32_t entry, uint32_t bits);
typedef void (*smsm_clr_state_fn)(uint32_t entry, uint32_t bits);
/* The driver library. Logs event `id` with three data words. */
typedef void (*smem_log_event_fn)(uint32_t id, uint32_t data1, uint32_t data2, uint32_t data3);

/* The extension. From the call on, every base pair the modem sends is
 * handed to time_tod_set_apps_bases of this process, on the extension's
 * thread. */
typedef void (*ext_reg_event_fn)(void);
/* The extension. Asks the modem for its base pair; the pair arrives later
 * through time_tod_set_apps_bases. */
typedef void (*ext_request_apps_bases_fn)(void);
/* The extension. Hands the user-set time, an 8-byte stamp, to the modem. */
typedef void (*ext_set_user_time_fn)(const time_stamp* stamp);

#ifdef __cplusplus
}
#endif

#endif
