#include "handset/handset.h"
#include "handset/settings.h"
#include "host.h"
#include "platform/vek.h"
#include "tick/tick.h"
#include "tod/rebase.h"
#include "tod/tod.h"

#define TASK_STACK_SIZE 0x800u

// The one-time start-up of the whole service, on the thread of the first
// TMS_Init; it blocks for as long as the handshake waits for the modem.
void time_startup(void) {
    tick_clock_init();
    modem_sync_item_alloc();
    modem_sync_handshake();
    uint32_t use_gsm_network_time = 0, apps_to_modem_time_offset = 0;
    if (time_settings_read(&use_gsm_network_time, &apps_to_modem_time_offset) != 0) {
        use_gsm_network_time = 0;
        apps_to_modem_time_offset = 0;
    }
    // Sent even when the key cannot be opened, then with zeros.
    time_settings_notify(use_gsm_network_time, apps_to_modem_time_offset);
    vek_def_task(&time_event_task, nullptr, TASK_STACK_SIZE, TIME_EVENT_PRIORITY, time_event_thread,
                 0);
    time_rebase_start();
    uptime_base_init();
}
