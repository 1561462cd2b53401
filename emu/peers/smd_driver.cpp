// smd_driver.dll: the shared-memory driver library, the registry's "Dll" of
// Drivers\BuiltIn\Smem. The state words, write side, and the event log.
// It is also a stream driver with the prefix SMD, so that the device
// manager can load it as the platform does; it has nothing to start.
#include "peer.h"
#include "platform/modem_link.h"

#include <type_traits>

ZEL_PEER void smsm_set_state(uint32_t entry, uint32_t bits) {
    if (zel::modem_shared* m = zel::peer::modem())
        zel::smsm_state_change(*m, entry, bits, 0);
}

ZEL_PEER void smsm_clr_state(uint32_t entry, uint32_t bits) {
    if (zel::modem_shared* m = zel::peer::modem())
        zel::smsm_state_change(*m, entry, 0, bits);
}

// Kept in the modem's event log, where `zeltime modem show` lists it.
ZEL_PEER void smem_log_event(uint32_t id, uint32_t data1, uint32_t data2, uint32_t data3) {
    if (zel::handset_segment* s = zel::peer::segment())
        zel::smem_event_log(*s, id, data1, data2, data3);
}

ZEL_PEER uint32_t SMD_Init(const char16_t*, const void*) {
    return 1;
}
ZEL_PEER int SMD_Deinit(uint32_t) {
    return 1;
}

static_assert(std::is_same_v<decltype(&smsm_set_state), smsm_set_state_fn>);
static_assert(std::is_same_v<decltype(&smsm_clr_state), smsm_clr_state_fn>);
static_assert(std::is_same_v<decltype(&smem_log_event), smem_log_event_fn>);
