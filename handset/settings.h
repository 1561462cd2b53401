// The time settings: three per-user registry values under
// HKEY_CURRENT_USER\ControlPanel\Time. "UseGsmNetworkTime" and
// "AppsToModemTimeOffset" only travel to the kernel in the settings notice;
// "NITZUpdateTime" switches the application of network time on or off in
// this process (nitz_update_time). Nothing is cached but that flag: every
// read goes to the registry afresh.
#ifndef ZEL_HANDSET_SETTINGS_H
#define ZEL_HANDSET_SETTINGS_H

#include <stdint.h>

// The result of a read whose key cannot be opened.
#define TIME_SETTINGS_NO_KEY 31u

// Per process; zero when the library is loaded, 1 after the start-up unless
// the registry says otherwise. Read by network time without a lock.
extern uint32_t nitz_update_time;

// Reads the two notice values into the caller's destinations and the flag
// into nitz_update_time; a value that is absent leaves its destination as
// it was. 0 when the key was opened, TIME_SETTINGS_NO_KEY (nothing read or
// written) when it cannot be.
uint32_t time_settings_read(uint32_t* use_gsm_network_time, uint32_t* apps_to_modem_time_offset);

// Sends the settings notice with the two values.
void time_settings_notify(uint32_t use_gsm_network_time, uint32_t apps_to_modem_time_offset);

#endif
