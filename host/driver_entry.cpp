// The stream-driver face of the library. Only TMS_Init (the one-time
// start-up) and TMS_Close (the end of the network-time registration) do
// anything; the driver has no data and serves no I/O control.
#include "handset/nitz.h"
#include "handset/settings.h"
#include "host.h"
#include "modem_link_bind.h"
#include "platform/core_registry.h"
#include "tod/time_shared.h"
#include "zel_time_driver.h"

// The device context that TMS_Init hands to the device manager.
#define TMS_DEVICE_CONTEXT 1u

// The test and the set of startup_done are one atomic step in shared
// memory, so that of two first calls, also from two processes, one runs
// the start-up and the other returns at once, even while it still runs.
static int claim_startup(void) {
    return __atomic_exchange_n(&time_shared->startup_done, 1, __ATOMIC_ACQ_REL) == 0;
}

extern "C" ZEL_API uint32_t TMS_Init(const char16_t*, const void*) {
    if (!claim_startup())
        return TMS_DEVICE_CONTEXT;
    time_startup();
    nitz_update_time = 1;
    core_hkey key;
    if (core_reg_open_key(HKEY_CURRENT_USER, u"ControlPanel\\Time", 0, KEY_ALL_ACCESS, &key) == 0) {
        uint32_t type;
        uint32_t size = sizeof nitz_update_time;
        core_reg_query_value(key, u"NITZUpdateTime", nullptr, &type,
                             reinterpret_cast<uint8_t*>(&nitz_update_time), &size);
        core_reg_close_key(key);
    }
    nitz_register();
    modem_link_reg_event();
    modem_link_request_bases();
    return TMS_DEVICE_CONTEXT;
}

extern "C" ZEL_API int TMS_Deinit(uint32_t) {
    return 1;
}

extern "C" ZEL_API uint32_t TMS_Open(uint32_t device, uint32_t, uint32_t) {
    return device;
}

extern "C" ZEL_API int TMS_Close(uint32_t open) {
    nitz_release();
    return open != 0;
}

extern "C" ZEL_API uint32_t TMS_Read(uint32_t, void*, uint32_t) {
    return 0;
}

extern "C" ZEL_API uint32_t TMS_Write(uint32_t, const void*, uint32_t) {
    return 0;
}

extern "C" ZEL_API uint32_t TMS_Seek(uint32_t, int32_t, uint32_t) {
    return 0;
}

extern "C" ZEL_API int TMS_IOControl(uint32_t open, uint32_t, const void*, uint32_t, void*,
                                     uint32_t, uint32_t*) {
    return open != 0;
}

extern "C" ZEL_API void TMS_PowerUp(uint32_t) {}

extern "C" ZEL_API void TMS_PowerDown(uint32_t) {}
