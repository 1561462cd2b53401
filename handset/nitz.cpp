/*
 * Applies the network's time zone, daylight state and clock time to the platform. nitz_register
 * gives ril.dll two callbacks and keeps the handle that nitz_release later hands back; between the
 * two, nitz_notify does the work. It sets the zone first, then the clock, and last signals the
 * named event that makes time_event_thread pass the new time to the modem.
 */
#include "nitz.h"

#include "platform/core.h"
#include "platform/core_clock.h"
#include "platform/core_events.h"
#include "platform/core_loader.h"
#include "platform/core_registry.h"
#include "platform/radio_link.h"
#include "platform/time_events.h"
#include "settings.h"

#include <stddef.h>

uint32_t nitz_handle;

// ril.dll is loaded once and never freed; its entry points are resolved at
// every use.
CORE_BOUND_SLOT static core_module ril_module;

static core_module ril_bind(void) {
    if (ril_module == 0)
        ril_module = core_load_library(RADIO_LINK_LIBRARY);
    return ril_module;
}

int nitz_register(void) {
    core_module ril = ril_bind();
    auto init =
        ril ? reinterpret_cast<ril_initialize_fn>(core_get_proc_address(ril, u"RIL_Initialize"))
            : nullptr;
    if (!init) {
        nitz_handle = 0;
        return 0;
    }
    // Received in a local, so that a handle written by a refused call never reaches nitz_handle.
    uint32_t handle = 0;
    if (init(1, nitz_result, nitz_notify, NITZ_NOTIFY_CLASS, 0, &handle) < 0) {
        nitz_handle = 0;
        return 0;
    }
    nitz_handle = handle;
    return 1;
}

void nitz_release(void) {
    // TMS_Close comes here at every close; after the first, the handle is 0 and nothing is done.
    if (nitz_handle == 0)
        return;
    if (core_module ril = ril_bind()) {
        auto deinit =
            reinterpret_cast<ril_deinitialize_fn>(core_get_proc_address(ril, u"RIL_Deinitialize"));
        if (deinit)
            deinit(nitz_handle);
    }
    nitz_handle = 0;
}

void nitz_result(uint32_t, int32_t, const void*, uint32_t, uint32_t) {}

// The bias arithmetic wraps modulo 2^32 rather than overflow: a record's
// offsets come from outside and may hold any value.
static int32_t negate(int32_t v) {
    // Unsigned subtraction is defined for every input: 120 gives -120, and -2147483648 comes back
    // as itself.
    return static_cast<int32_t>(0u - static_cast<uint32_t>(v));
}
static int32_t add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

static void signal_user_time(void) {
    core_handle event = core_event_create(nullptr, 0, 0, u"" TIME_EVENT_NAME_SET_USER_TIME);
    if (!event)
        return;
    core_event_set(event);
    core_close_handle(event);
}

void nitz_notify(uint32_t code, const void* data, uint32_t, uint32_t) {
    if (code != NITZ_NOTIFY_CODE)
        return;
    TIME_ZONE_INFORMATION tz;
    const uint32_t read = core_time_zone_get(&tz);
    if (!data || nitz_update_time == 0 || read == 0)
        return;
    ril_nitz_record record;
    core_memcpy(&record, data, sizeof record);
    // Bias is universal time minus local time, hence the sign change: an offset of 120 becomes
    // -120. Without the zone bit, the platform's present bias is the starting point.
    int32_t bias = (record.valid & RIL_NITZ_TIME_ZONE) ? negate(record.time_zone_offset) : tz.bias;
    if (record.valid & RIL_NITZ_DAYLIGHT) {
        bias = add(bias, record.daylight_offset);
        core_daylight_set(record.daylight_offset != 0 ? 1 : 0);
    }
    tz.bias = bias;
    if (core_time_zone_set(&tz) != 0)
        core_reg_flush_key(HKEY_LOCAL_MACHINE);
    if (record.valid & RIL_NITZ_TIME) {
        SYSTEMTIME time;
        core_memcpy(&time, record.time, sizeof time);
        // Set before the event is signalled, because the woken thread reads this clock to build
        // its stamp.
        core_clock_set(&time);
        signal_user_time();
    }
}

// The record is copied as raw bytes, so a member that moved would silently be read from the wrong
// place.
static_assert(offsetof(ril_nitz_record, valid) == 4, "valid bits at 4");
static_assert(offsetof(ril_nitz_record, time_zone_offset) == 12, "time zone at 12");
static_assert(offsetof(ril_nitz_record, daylight_offset) == 16, "daylight at 16");
static_assert(offsetof(ril_nitz_record, time) == 20, "calendar time at 20");
static_assert(sizeof(SYSTEMTIME) == 16, "a SYSTEMTIME is 16 bytes");
