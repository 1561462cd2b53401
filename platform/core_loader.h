/*
 * The core library's library loading: load a module by name, resolve an
 * entry point of it by name, free it. Names are wide strings (char16_t).
 *
 * Modules are named by a bare file name and come only from the handset's
 * library directory: a name with a path separator (`/` or `\`), with `..`,
 * or with any character outside letters, digits, '.', '_' and '-', does not
 * load (and the platform says why in the handset's log). No suffix is
 * added: "smem.dll" is the file smem.dll. As on the platform's file
 * system, the case of ASCII letters does not count: "SMEM.DLL" is the same
 * file, and the same module.
 *
 * Handles are 32-bit and per process: 0 means no module. Loading a module
 * that is loaded already gives the same handle and counts one more use;
 * each free takes one use back and the module goes when none is left. A
 * handle means nothing in another process.
 *
 * No lock of the library is needed around these calls, and none may be
 * held that a loaded module's start could want: loading runs the module's
 * initialisers. The calls may block while the file is read.
 *
 * CORE_BOUND_SLOT marks per-process storage that keeps a module handle or
 * an entry point bound at its first use: zero when the library is loaded
 * into a process. Where the platform moves a process to another handset
 * (as if the library were unloaded and loaded again), it zeroes every such
 * slot, so that the next use binds the new handset's modules rather than
 * calling into the old one's.
 */
#ifndef ZEL_PLATFORM_CORE_LOADER_H
#define ZEL_PLATFORM_CORE_LOADER_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#include "core.h" /* CORE_BOUND_SLOT, whose body is the binding's */

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t core_module;

/* An entry point as resolved; the caller casts it to the entry's own type
 * before calling it. */
typedef void (*core_proc)(void);

/* The module of that file name, loaded with all its references resolved;
 * 0 when the name is refused, the file is missing or does not load. */
core_module core_load_library(const char16_t* name);

/* The entry point `name` of a module; 0 when the module is not loaded in
 * this process or has no such entry. Names are ASCII. */
core_proc core_get_proc_address(core_module module, const char16_t* name);

/* Takes one use of the module back; 1 when the handle was a module of
 * this process, else 0. Entry points resolved from it must not be called
 * once its last use is gone. */
uint32_t core_free_library(core_module module);

#ifdef __cplusplus
}
#endif

#endif
