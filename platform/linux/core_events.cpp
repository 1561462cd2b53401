// The core library's events and waits on the host: the emulated kernel's
// object namespace in the segment this process attached to (a private one
// where no handset runs, whose events this process alone sees). A handle is
// the kernel's 32-bit handle value carried in the pointer-sized core_handle;
// a pointer that holds no such value is no handle.
#include "platform/core_events.h"

#include "attach.h"
#include "emu/kernel/event_namespace.h"

#include <cstdint>

static_assert(sizeof(core_handle) >= sizeof(zel::kernel_handle),
              "a handle carries the kernel's value");

// Names, counts, time-outs and results pass between the two unchanged.
static_assert(CORE_EVENT_NAME_MAX == zel::kEventNameUnits);
static_assert(MAXIMUM_WAIT_OBJECTS == zel::kWaitMaxObjects);
static_assert(INFINITE == zel::kWaitInfinite);
static_assert(WAIT_OBJECT_0 == zel::kWaitObject0 && WAIT_TIMEOUT == zel::kWaitTimeout &&
              WAIT_FAILED == zel::kWaitFailed);

namespace {

thread_local uint32_t t_last_error;

// 0, which no handle is, for a pointer beyond 32 bits.
zel::kernel_handle value_of(core_handle h) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(h);
    return value == static_cast<zel::kernel_handle>(value) ? static_cast<zel::kernel_handle>(value)
                                                           : 0;
}

core_handle handle_of(zel::kernel_handle value) {
    return reinterpret_cast<core_handle>(value);
}

} // namespace

extern "C" uint32_t core_get_last_error(void) {
    return t_last_error;
}

extern "C" core_handle core_event_create(const void*, uint32_t manual_reset, uint32_t initial_state,
                                         const char16_t* name) {
    if (manual_reset) {
        t_last_error = ERROR_NOT_SUPPORTED;
        return nullptr;
    }
    return handle_of(zel::kernel_event_open(*zel::segment(), name, zel::event_name_units(name),
                                            initial_state != 0, t_last_error));
}

extern "C" uint32_t core_event_set(core_handle event) {
    return zel::kernel_event_set(*zel::segment(), value_of(event), t_last_error) ? 1 : 0;
}

extern "C" uint32_t core_wait_for_multiple(uint32_t count, const core_handle* handles,
                                           uint32_t wait_all, uint32_t timeout_ms) {
    if (wait_all || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        t_last_error = ERROR_INVALID_PARAMETER;
        return WAIT_FAILED;
    }
    zel::kernel_handle values[MAXIMUM_WAIT_OBJECTS];
    for (uint32_t i = 0; i < count; ++i)
        values[i] = value_of(handles[i]);
    return zel::kernel_wait_any(*zel::segment(), count, values, timeout_ms, t_last_error);
}

extern "C" uint32_t core_close_handle(core_handle handle) {
    return zel::kernel_handle_close(*zel::segment(), value_of(handle), t_last_error) ? 1 : 0;
}
