// The core library's registry calls (platform/core_registry.h) on the
// process's hive connection. Open keys live in a small table of this
// process; a handle is its slot and the slot's generation, so that a closed
// or stale handle is refused rather than taken for the key that reuses the
// slot. Handles die with the connection they were opened on.
#include "platform/core_registry.h"

#include "attach.h"
#include "emu/kernel/write_failures.h"
#include "emu/registry/registry_text.h"
#include "kernel_attached.h"
#include "registry_process.h"

#include <cstring>

namespace zel {

namespace {

constexpr uint32_t kSlots = 256;

struct key_slot {
    bool open = false;
    uint16_t generation = 0;
    uint32_t epoch = 0; // of the connection the key was opened on
    reg_key_id key = 0;
};

key_slot g_slots[kSlots]; // guarded by attached_hive_lock()

// Handle values: generation (15 bits) << 16 | slot + 1. They stay below the
// roots' 0x80000000 range and are never null.
core_hkey handle_of(uint32_t slot) {
    const uintptr_t value = (uintptr_t{g_slots[slot].generation & 0x7FFFu} << 16) | (slot + 1);
    return reinterpret_cast<core_hkey>(value);
}

// The key a handle names, or 0 when it is not open on the current connection.
reg_key_id key_of(core_hkey handle) {
    if (handle == HKEY_LOCAL_MACHINE)
        return kRootLocalMachine;
    if (handle == HKEY_CURRENT_USER)
        return kRootCurrentUser;
    const auto value = reinterpret_cast<uintptr_t>(handle);
    const uintptr_t slot = (value & 0xFFFF) - 1;
    if (value > 0x7FFFFFFF || slot >= kSlots)
        return 0;
    const key_slot& s = g_slots[slot];
    const bool valid =
        s.open && s.epoch == attached_hive_epoch() && (s.generation & 0x7FFFu) == (value >> 16);
    return valid ? s.key : 0;
}

bool is_root(core_hkey handle) {
    return handle == HKEY_LOCAL_MACHINE || handle == HKEY_CURRENT_USER;
}

// A slot that is free, or whose key belongs to a closed connection.
bool take_slot(reg_key_id key, core_hkey& handle) {
    for (uint32_t i = 0; i < kSlots; ++i) {
        key_slot& s = g_slots[i];
        if (s.open && s.epoch == attached_hive_epoch())
            continue;
        s = key_slot{true, static_cast<uint16_t>(s.generation + 1), attached_hive_epoch(), key};
        handle = handle_of(i);
        return true;
    }
    return false;
}

size_t units(const char16_t* text) {
    size_t n = 0;
    while (text && text[n])
        ++n;
    return n;
}

bool name_of(const char16_t* wide, std::string& out) {
    return utf16_to_utf8(std::u16string_view(wide ? wide : u"", units(wide)), out);
}

} // namespace

} // namespace zel

using namespace zel;

extern "C" uint32_t core_reg_open_key(core_hkey key, const char16_t* subkey, uint32_t, uint32_t,
                                      core_hkey* result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    std::string path, why;
    std::vector<std::string> names;
    if (!name_of(subkey, path) || !split_subkey(path, names, why))
        return ERROR_INVALID_PARAMETER;
    auto held = attached_hive_lock();
    uint32_t code = ERROR_SUCCESS;
    hive* h = attached_hive(code);
    const reg_key_id base = key_of(key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    if (!h)
        return code;
    reg_key_id found = 0;
    if ((code = h->find(base, names, found)))
        return code;
    return take_slot(found, *result) ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

extern "C" uint32_t core_reg_query_value(core_hkey key, const char16_t* name, uint32_t*,
                                         uint32_t* type, uint8_t* data, uint32_t* size) {
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    std::string value_name, why;
    if (!name_of(name, value_name) || !check_value_name(value_name, why))
        return ERROR_INVALID_PARAMETER;
    auto held = attached_hive_lock();
    uint32_t code = ERROR_SUCCESS;
    hive* h = attached_hive(code);
    const reg_key_id id = key_of(key);
    if (!id)
        return ERROR_INVALID_HANDLE;
    if (!h)
        return code;
    reg_value value;
    if ((code = h->get(id, value_name, value)))
        return code;
    const auto needed = static_cast<uint32_t>(value.data.size());
    if (type)
        *type = value.type;
    if (!data) {
        if (size)
            *size = needed;
        return ERROR_SUCCESS;
    }
    const bool fits = *size >= needed;
    if (fits && needed)
        std::memcpy(data, value.data.data(), needed);
    *size = needed;
    return fits ? ERROR_SUCCESS : ERROR_MORE_DATA;
}

extern "C" uint32_t core_reg_close_key(core_hkey key) {
    if (is_root(key))
        return ERROR_SUCCESS;
    auto held = attached_hive_lock();
    uint32_t code = ERROR_SUCCESS;
    attached_hive(code); // notices a moved or forked process first
    if (!key_of(key))
        return ERROR_INVALID_HANDLE;
    g_slots[(reinterpret_cast<uintptr_t>(key) & 0xFFFF) - 1].open = false;
    return ERROR_SUCCESS;
}

extern "C" uint32_t core_reg_flush_key(core_hkey key) {
    auto held = attached_hive_lock();
    uint32_t code = ERROR_SUCCESS;
    hive* h = attached_hive(code);
    if (!key_of(key))
        return ERROR_INVALID_HANDLE;
    if (!h && code == ERROR_FILE_NOT_FOUND) // nothing has been written where there is no hive yet
        return ERROR_SUCCESS;
    if (h)
        code = h->flush();
    // The caller goes on without a word (no result of a flush is used), so
    // the handset's log says that what was written may not survive.
    if (code != ERROR_SUCCESS)
        kernel_write_failed(attached_kernel(), "registry",
                            "registry not flushed: " +
                                (h ? h->error() : hive_code_text(attached_dir(), code)));
    return code;
}
