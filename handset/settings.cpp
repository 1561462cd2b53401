#include "settings.h"

#include "platform/core.h"
#include "platform/core_registry.h"
#include "tod/tod.h"

uint32_t nitz_update_time;

// Each value is queried into its 4-byte destination with the size set anew:
// a wider value is refused by the query (more data) and leaves the
// destination as it was; the type is not looked at.
static void query_u32(core_hkey key, const char16_t* name, uint32_t* dst) {
    uint32_t type;
    uint32_t size = sizeof *dst;
    core_reg_query_value(key, name, nullptr, &type, reinterpret_cast<uint8_t*>(dst), &size);
}

uint32_t time_settings_read(uint32_t* use_gsm_network_time, uint32_t* apps_to_modem_time_offset) {
    core_hkey key;
    if (core_reg_open_key(HKEY_CURRENT_USER, u"ControlPanel\\Time", 0, KEY_ALL_ACCESS, &key) != 0)
        return TIME_SETTINGS_NO_KEY;
    query_u32(key, u"UseGsmNetworkTime", use_gsm_network_time);
    query_u32(key, u"AppsToModemTimeOffset", apps_to_modem_time_offset);
    query_u32(key, u"NITZUpdateTime", &nitz_update_time);
    core_reg_close_key(key);
    return 0;
}

void time_settings_notify(uint32_t use_gsm_network_time, uint32_t apps_to_modem_time_offset) {
    time_notice_settings_record notice = {TIME_NOTICE_SETTINGS, use_gsm_network_time,
                                          apps_to_modem_time_offset};
    core_kernel_io_control(IOCTL_TIME_NOTICE, &notice, sizeof notice, nullptr, 0, nullptr);
}
