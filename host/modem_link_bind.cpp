#include "modem_link_bind.h"

// The slots are read and written with single atomic accesses, so that the
// start-up and the time event thread may bind at the same time.
core_proc modem_link_bind(uint32_t* module_slot, const char16_t* library, core_proc* entry_slot,
                          const char16_t* entry) {
    uint32_t module = __atomic_load_n(module_slot, __ATOMIC_ACQUIRE);
    if (module == 0) {
        module = core_load_library(library);
        __atomic_store_n(module_slot, module, __ATOMIC_RELEASE);
    }
    if (module == 0)
        return 0;
    core_proc proc = __atomic_load_n(entry_slot, __ATOMIC_ACQUIRE);
    if (proc == 0) {
        proc = core_get_proc_address(module, entry);
        __atomic_store_n(entry_slot, proc, __ATOMIC_RELEASE);
    }
    return proc;
}
