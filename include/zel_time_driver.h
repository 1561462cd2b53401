/*
 * zel_time's face to the platform's device manager: a stream device driver
 * with the prefix TMS. The device manager loads the library as zel_time.dll
 * from the handset's library directory at boot and calls TMS_Init once; a
 * program that only reads the time needs none of this.
 *
 * Device and open contexts are 32-bit values. Only TMS_Init and TMS_Close
 * do anything: the driver has no data to read or write and serves no I/O
 * control code.
 */
#ifndef ZEL_TIME_DRIVER_H
#define ZEL_TIME_DRIVER_H

#include "zel_time.h"

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The first call in the handset runs the service's one-time start-up: the
 * handshake with the modem (it blocks for as long as that waits), the first
 * settings notice, the time event thread, the re-base task, the uptime
 * base, the registration for network time and the request for the modem's
 * bases. Every call returns the device context 1; neither argument is
 * read. */
ZEL_API uint32_t TMS_Init(const char16_t* registry_context, const void* bus_context);
/* Nothing: the service runs on. Returns 1. */
ZEL_API int TMS_Deinit(uint32_t device);
/* Returns `device` as the open context. */
ZEL_API uint32_t TMS_Open(uint32_t device, uint32_t access, uint32_t share);
/* Ends the registration for network time, at every call; 1 when `open` is
 * not 0, else 0. */
ZEL_API int TMS_Close(uint32_t open);
/* Each returns 0 and touches nothing. */
ZEL_API uint32_t TMS_Read(uint32_t open, void* buffer, uint32_t count);
ZEL_API uint32_t TMS_Write(uint32_t open, const void* buffer, uint32_t count);
ZEL_API uint32_t TMS_Seek(uint32_t open, int32_t amount, uint32_t type);
/* Serves no code: 1 when `open` is not 0, else 0; no buffer and no returned
 * size is written. */
ZEL_API int TMS_IOControl(uint32_t open, uint32_t code, const void* in, uint32_t in_size, void* out,
                          uint32_t out_size, uint32_t* returned);
/* Nothing. */
ZEL_API void TMS_PowerUp(uint32_t device);
ZEL_API void TMS_PowerDown(uint32_t device);

#ifdef __cplusplus
}
#endif

#endif /* ZEL_TIME_DRIVER_H */
