/*
 * The radio interface layer, ril.dll: registration for notifications and
 * its end, and the types of the callbacks it calls. The layer calls the
 * notification callback on a thread of its own, with the notification's
 * code and the address of its data; the data is valid only during the
 * call. Results are HRESULT-style: 0 or more is success, negative failure.
 */
#ifndef ZEL_PLATFORM_RADIO_LINK_H
#define ZEL_PLATFORM_RADIO_LINK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define RADIO_LINK_LIBRARY u"ril.dll"

typedef void (*ril_result_callback)(uint32_t code, int32_t command_id, const void* data,
                                    uint32_t size, uint32_t parameter);
typedef void (*ril_notify_callback)(uint32_t code, const void* data, uint32_t size,
                                    uint32_t parameter);

/* Registers for the notification classes `classes` of the radio `index`;
 * stores the registration's handle in *handle on success. */
typedef int32_t (*ril_initialize_fn)(uint32_t index, ril_result_callback result,
                                     ril_notify_callback notify, uint32_t classes,
                                     uint32_t parameter, uint32_t* handle);
/* Ends a registration; no notification is called for it afterwards. */
typedef int32_t (*ril_deinitialize_fn)(uint32_t handle);

/* The network time notification's data: every element optional, marked by
 * a bit of `valid`. */
typedef struct ril_nitz_record {
    uint32_t size;            /* offset 0: bytes of the record */
    uint32_t valid;           /* offset 4: RIL_NITZ_* bits */
    uint32_t reserved;        /* offset 8 */
    int32_t time_zone_offset; /* offset 12: minutes, in 15-minute steps, daylight included */
    int32_t daylight_offset;  /* offset 16: minutes */
    uint16_t time[8];         /* offset 20: a SYSTEMTIME, universal time */
} ril_nitz_record;

#define RIL_NITZ_TIME 0x1u
#define RIL_NITZ_TIME_ZONE 0x2u
#define RIL_NITZ_DAYLIGHT 0x4u

#ifdef __cplusplus
}
#endif

#endif
