// The modem link's lazy binding: the extension library and smem.dll are
// loaded by name at first use and never freed, with the handle and each
// resolved entry point kept in a slot of this process. A missing library or
// entry point skips the call silently, and is tried again at the next one.
//
//   modem_link_bind.cpp       the binding steps, over slots the caller owns
//   modem_link_extension.cpp  the start-up's and the time event thread's
//                             calls into trstai_extension.dll
//   modem_link_smem.cpp       smem_alloc and smsm_get_state from smem.dll
//
// Slots. One extension handle slot, shared by the start-up and the time
// event thread; the re-base task keeps its own handle in the shared
// record's rebase_ext_module (tod/rebase.cpp). Each entry point has a slot
// of its own, and time_tod_request_apps_bases has two: the start-up's here
// and the re-base task's in tod/rebase.cpp. No lock guards the slots: two
// bindings at once at worst load the library twice and store the same
// handle (the loader counts the second use, which is never given back).
#ifndef ZEL_HOST_MODEM_LINK_BIND_H
#define ZEL_HOST_MODEM_LINK_BIND_H

#include "platform/core_loader.h"
#include "zel_time.h"

#include <stdint.h>

// Steps 1 and 2 of a lazy call: loads `library` into *module_slot when it
// is 0, then resolves `entry` into *entry_slot when that is 0. Returns the
// entry point to call, or 0 to skip the call.
core_proc modem_link_bind(uint32_t* module_slot, const char16_t* library, core_proc* entry_slot,
                          const char16_t* entry);

// The start-up: time_tod_set_apps_bases_reg_event, then
// time_tod_request_apps_bases through the start-up's slot.
void modem_link_reg_event(void);
void modem_link_request_bases(void);
// The time event thread: time_remote_set_user_time_external(stamp).
void modem_link_set_user_time(const time_stamp* stamp);

// smem.dll, bound the same lazy way, so that a missing smem.dll does not
// stop the service: a null item and a state of 0 when it cannot be had.
void* modem_link_smem_alloc(uint32_t item, uint32_t size);
uint32_t modem_link_smsm_get_state(uint32_t entry);

#endif
