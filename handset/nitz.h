// Network time through the radio interface layer: registration at start-up,
// its end at every close of the driver, and the notification that applies
// the network's time zone, daylight state and time to the platform.
// Notifications change nothing while nitz_update_time is 0.
#ifndef ZEL_HANDSET_NITZ_H
#define ZEL_HANDSET_NITZ_H

#include <stdint.h>

#define NITZ_NOTIFY_CLASS 0x00400000u // the notification classes asked for
#define NITZ_NOTIFY_CODE 0x00400012u  // the one notification served

// The registration's handle in this process; 0 when not registered.
extern uint32_t nitz_handle;

// 1 registered, 0 not (ril.dll or RIL_Initialize missing, or refused).
int nitz_register(void);
// Ends the registration, if any; the handle is 0 afterwards in every case.
void nitz_release(void);

void nitz_result(uint32_t code, int32_t command_id, const void* data, uint32_t size,
                 uint32_t parameter);
void nitz_notify(uint32_t code, const void* data, uint32_t size, uint32_t parameter);

#endif
