// The driver host: the start-up handshake with the modem, the stream-driver
// entry points and the one-time start-up.
//
//   modem_sync.cpp     modem_sync_item_alloc, modem_sync_handshake
//   startup.cpp        time_startup
//   driver_entry.cpp   TMS_Init and the other TMS_ entry points
//   attached.cpp       zel_time_attached: whether the process is attached
//
// The modem-link bindings (the extension library, smem.dll) live in
// host/modem_link_bind.h.
#ifndef ZEL_HOST_HOST_H
#define ZEL_HOST_HOST_H

#include "zel_time.h"

#include <stdint.h>

// How long the handshake waits for the modem's sync word: 50,000,000 ticks
// of the 32,768 Hz counter, 1,525.9 s (about 25.4 minutes).
#define MODEM_SYNC_TIMEOUT 50000000u

// Shared-memory item 83, the 32-bit word the modem makes non-zero once it
// has done its part of the handshake.
#define SMEM_SYNC_ITEM 83u
#define SMEM_SYNC_ITEM_SIZE 4u

// The handshake's state bits and logged events.
#define SMSM_APPS_SYNC_START 0x400u
#define SMSM_APPS_SYNC_DONE 0x800u
#define SMEM_LOG_SYNC_START 0x40001u
#define SMEM_LOG_SYNC_END 0x40002u

void modem_sync_item_alloc(void);
void modem_sync_handshake(void);
void time_startup(void);

#endif
