// The time event thread: one wait on the three named time events, each
// served in turn, for the system's life; and the platform clock as a stamp.
#include "handset.h"

#include "host/modem_link_bind.h"
#include "platform/core_clock.h"
#include "platform/core_events.h"
#include "platform/core_registry.h"
#include "platform/time_events.h"
#include "settings.h"
#include "timeval/timeval.h"

const char16_t* const time_event_names[TIME_EVENT_COUNT] = {u"" TIME_EVENT_NAME_REGISTRY_UPDATED,
                                                            u"" TIME_EVENT_NAME_REGISTRY_FLUSH,
                                                            u"" TIME_EVENT_NAME_SET_USER_TIME};

vek_task time_event_task;

// Makes the events in index order: 1, or 0 with those made released again.
static uint32_t time_events_make(core_handle* events) {
    for (uint32_t i = 0; i < TIME_EVENT_COUNT; ++i) {
        events[i] = core_event_create(nullptr, 0, 0, time_event_names[i]);
        if (events[i] == nullptr) {
            while (i > 0)
                core_close_handle(events[--i]);
            return 0;
        }
    }
    return 1;
}

// A failed read sends nothing: never the values of an earlier read.
static void time_event_settings(uint32_t* use_gsm_network_time,
                                uint32_t* apps_to_modem_time_offset) {
    *use_gsm_network_time = 0;
    *apps_to_modem_time_offset = 0;
    if (time_settings_read(use_gsm_network_time, apps_to_modem_time_offset) == 0)
        time_settings_notify(*use_gsm_network_time, *apps_to_modem_time_offset);
}

void time_event_thread(uint32_t parameter) {
    core_handle events[TIME_EVENT_COUNT];
    uint32_t use_gsm_network_time = 0;
    uint32_t apps_to_modem_time_offset = 0;
    time_stamp stamp;
    (void)parameter;
    if (!time_events_make(events))
        return;
    for (;;) {
        switch (core_wait_for_multiple(TIME_EVENT_COUNT, events, 0, INFINITE)) {
        case WAIT_OBJECT_0 + TIME_EVENT_REGISTRY_UPDATED:
            time_event_settings(&use_gsm_network_time, &apps_to_modem_time_offset);
            break;
        case WAIT_OBJECT_0 + TIME_EVENT_REGISTRY_FLUSH:
            core_reg_flush_key(HKEY_CURRENT_USER);
            break;
        case WAIT_OBJECT_0 + TIME_EVENT_SET_USER_TIME:
            core_sleep(TIME_EVENT_SET_USER_TIME_DELAY_MS);
            time_stamp_from_clock(&stamp);
            modem_link_set_user_time(&stamp);
            break;
        default:
            break;
        }
    }
}

void time_stamp_from_clock(time_stamp* out) {
    SYSTEMTIME now;
    jul_date date;
    core_clock_get(&now);
    date.year = now.year;
    date.month = now.month;
    date.day = now.day;
    date.hour = now.hour;
    date.minute = now.minute;
    date.second = now.second;
    date.day_of_week = now.day_of_week; // numbered from Sunday; not read by the conversion
    *out = time_stamp_from_secs(time_jul_to_secs(&date));
}
