/*
 * The core library's registry calls, as the library makes them: open a key,
 * query one value, close the key, flush the registry.
 *
 * Callers. The start-up handshake reads HKEY_LOCAL_MACHINE\Drivers\BuiltIn\
 * Smem "Dll" into a 520-byte buffer; the settings read and TMS_Init read the
 * values of HKEY_CURRENT_USER\ControlPanel\Time into 4-byte destinations;
 * the time event thread and the network-time callback flush a root. No lock
 * of the library is held, or needed, around these calls: the binding
 * serialises the calls of one process itself, and may block for a short
 * while when another process of the handset is writing.
 *
 * Keys. Names are wide strings (16-bit units, char16_t) with `\` between
 * the components of a path; keys and value names compare without regard to
 * the case of ASCII letters and keep the case they were created with. A
 * component holds 1 to 255 units, a value name up to 16,383. The two roots
 * are predefined handles that are always open; closing one does nothing.
 *
 * Values are typed bytes. A REG_SZ value holds UTF-16LE text, normally with
 * its terminator, but nothing guarantees it: a reader that needs a
 * terminated string terminates its buffer itself. A REG_DWORD is 4 bytes,
 * little-endian.
 *
 * Results are 0 (ERROR_SUCCESS) or one of the error codes below. What a
 * caller's buffer gets when it is too small is written at
 * core_reg_query_value.
 *
 * Values written are visible to every process of the handset as soon as
 * the writing call returns; they survive a crash of the writer at once, and
 * a loss of power once the registry has been flushed.
 */
#ifndef ZEL_PLATFORM_CORE_REGISTRY_H
#define ZEL_PLATFORM_CORE_REGISTRY_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* An open key: one of the two roots, or what core_reg_open_key gave. */
typedef struct core_reg_key* core_hkey;

#define HKEY_CURRENT_USER ((core_hkey)(uintptr_t)0x80000001u)
#define HKEY_LOCAL_MACHINE ((core_hkey)(uintptr_t)0x80000002u)

#define KEY_ALL_ACCESS 0xF003Fu

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_MULTI_SZ 7u

#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u        /* no such key or value */
#define ERROR_ACCESS_DENIED 5u         /* a root cannot be deleted */
#define ERROR_INVALID_HANDLE 6u        /* not an open key of this process */
#define ERROR_NOT_ENOUGH_MEMORY 8u     /* too many keys open in this process */
#define ERROR_INVALID_PARAMETER 87u    /* a malformed name, a missing out-pointer */
#define ERROR_MORE_DATA 234u           /* the value is larger than the buffer */
#define ERROR_BADDB 1009u              /* the hive is corrupt or not a hive */
#define ERROR_REGISTRY_IO_FAILED 1016u /* the hive cannot be read or written */

/* Opens `subkey` below `key` (a root or an open key); a null or empty
 * subkey opens `key` itself anew. `options` and `access` are accepted as
 * passed and not checked. Never creates a key. On success stores the new
 * handle in *result and returns 0; on failure leaves *result as it was and
 * returns ERROR_FILE_NOT_FOUND when a key of the path does not exist (or
 * the handset has no hive yet), ERROR_INVALID_HANDLE for a bad `key`,
 * ERROR_INVALID_PARAMETER for a malformed subkey or a null `result`. */
uint32_t core_reg_open_key(core_hkey key, const char16_t* subkey, uint32_t options, uint32_t access,
                           core_hkey* result);

/* Reads the value `name` of `key` (null or empty: the key's default value).
 * `reserved` is not used (pass null). `type` may be null. `size` holds the
 * buffer's size in bytes on entry.
 *   - value (or key) absent: ERROR_FILE_NOT_FOUND; nothing is written;
 *   - `data` null: 0, and *size (when `size` is given) the bytes needed;
 *   - *size smaller than the value: ERROR_MORE_DATA, *size the bytes
 *     needed, *type the type, and the buffer left untouched;
 *   - otherwise 0, the value copied, *size the bytes written; nothing is
 *     added (a string is not terminated unless its value holds one).
 * `data` given without `size`: ERROR_INVALID_PARAMETER. */
uint32_t core_reg_query_value(core_hkey key, const char16_t* name, uint32_t* reserved,
                              uint32_t* type, uint8_t* data, uint32_t* size);

/* Closes a key that core_reg_open_key opened: 0, or ERROR_INVALID_HANDLE
 * for a handle that is not open. Closing a root returns 0. */
uint32_t core_reg_close_key(core_hkey key);

/* Checks `key` (ERROR_INVALID_HANDLE when it is not open) and flushes the
 * whole registry, not only that key: returns 0 once every value written so
 * far, by any process of the handset, is on stable storage. */
uint32_t core_reg_flush_key(core_hkey key);

#ifdef __cplusplus
}
#endif

#endif
