/*
 * Calls three entry points of the extension library, each through ext_bind, which pairs the shared
 * module slot with the entry's own slot. TMS_Init makes the first two calls, registration before
 * request; time_event_thread makes the third.
 */
#include "modem_link_bind.h"
#include "platform/modem_link.h"

// Per process, zero when the library is loaded.
CORE_BOUND_SLOT static uint32_t ext_module;
CORE_BOUND_SLOT static core_proc ext_reg_event;
CORE_BOUND_SLOT static core_proc ext_request_startup;
CORE_BOUND_SLOT static core_proc ext_set_user_time;

static core_proc ext_bind(core_proc* slot, const char16_t* entry) {
    return modem_link_bind(&ext_module, MODEM_LINK_EXTENSION_LIBRARY, slot, entry);
}

void modem_link_reg_event(void) {
    core_proc proc = ext_bind(&ext_reg_event, u"time_tod_set_apps_bases_reg_event");
    // With no entry point the caller learns nothing: the function returns void either way, and
    // start-up carries on.
    if (proc != 0)
        reinterpret_cast<ext_reg_event_fn>(proc)();
}

void modem_link_request_bases(void) {
    core_proc proc = ext_bind(&ext_request_startup, u"time_tod_request_apps_bases");
    if (proc != 0)
        reinterpret_cast<ext_request_apps_bases_fn>(proc)();
}

void modem_link_set_user_time(const time_stamp* stamp) {
    core_proc proc = ext_bind(&ext_set_user_time, u"time_remote_set_user_time_external");
    if (proc != 0)
        reinterpret_cast<ext_set_user_time_fn>(proc)(stamp);
}
