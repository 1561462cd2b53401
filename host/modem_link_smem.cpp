/*
 * Forwards two calls to smem.dll through modem_link_bind, with one module slot for both and a
 * substitute result when binding fails.
 */
#include "modem_link_bind.h"
#include "platform/modem_link.h"

// Per process, zero when the library is loaded.
CORE_BOUND_SLOT static uint32_t smem_module;
CORE_BOUND_SLOT static core_proc smem_alloc_slot;
CORE_BOUND_SLOT static core_proc smsm_get_state_slot;

void* modem_link_smem_alloc(uint32_t item, uint32_t size) {
    core_proc proc =
        modem_link_bind(&smem_module, MODEM_LINK_SMEM_LIBRARY, &smem_alloc_slot, u"smem_alloc");
    // The null reaches smem_sync_item, where sync_poll takes it as a reason not to wait.
    if (proc == 0)
        return 0;
    return reinterpret_cast<smem_alloc_fn>(proc)(item, size);
}

uint32_t modem_link_smsm_get_state(uint32_t entry) {
    core_proc proc = modem_link_bind(&smem_module, MODEM_LINK_SMEM_LIBRARY, &smsm_get_state_slot,
                                     u"smsm_get_state");
    // A caller cannot tell this 0 from a state that really is 0.
    if (proc == 0)
        return 0;
    return reinterpret_cast<smsm_get_state_fn>(proc)(entry);
}
