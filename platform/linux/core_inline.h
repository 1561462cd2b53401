/* This machine's bodies of the core library's inline calls, and its module
 * entry. Division and copy are the compiler's own, which the device's core
 * library also provides.
 *
 * The module entry: the host's loader knows no entry point, so a
 * constructor and a destructor of the module make its two calls through
 * the core library. core_module_attach attaches the process to its handset
 * first (the one ZEL_HANDSET names, else the default; a private zeroed
 * one where none runs), so that the shared section and the clock page
 * exist when the entry runs; core_module_detach runs the entry's detach
 * and leaves the process's mappings to it. */
#ifndef ZEL_PLATFORM_LINUX_CORE_INLINE_H
#define ZEL_PLATFORM_LINUX_CORE_INLINE_H

#include <string.h>

static inline uint32_t core_udiv32(uint32_t dividend, uint32_t divisor, uint32_t* rem) {
    if (divisor == 0) {
        *rem = 0;
        return 0;
    }
    *rem = dividend % divisor;
    return dividend / divisor;
}

static inline void core_memcpy(void* dst, const void* src, uint32_t size) {
    memcpy(dst, src, size);
}

#ifdef __cplusplus
extern "C" {
#endif

/* `address` is any address inside the module, which finds its handle;
 * [slots, slots_end) are its CORE_BOUND_SLOTs, which a move to another
 * handset zeroes. */
void core_module_attach(core_module_entry entry, const void* address, char* slots, char* slots_end);
void core_module_detach(core_module_entry entry);

/* A module's CORE_BOUND_SLOTs share one section of their own, which the
 * linker bounds in each module that has one; weak, so that a module
 * without a slot still links. */
extern char __start_zel_bound_slots[] __attribute__((weak, visibility("hidden")));
extern char __stop_zel_bound_slots[] __attribute__((weak, visibility("hidden")));

#ifdef __cplusplus
}
#endif

#define CORE_BOUND_SLOT __attribute__((section("zel_bound_slots")))

#define CORE_MODULE_ENTRY(entry)                                                                   \
    __attribute__((constructor)) static void core_module_attach_##entry(void) {                    \
        core_module_attach(entry, (const void*)&core_module_attach_##entry,                        \
                           __start_zel_bound_slots, __stop_zel_bound_slots);                       \
    }                                                                                              \
    __attribute__((destructor)) static void core_module_detach_##entry(void) {                     \
        core_module_detach(entry);                                                                 \
    }

#endif
