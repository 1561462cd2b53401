#include "host.h"
#include "modem_link_bind.h"
#include "platform/core_loader.h"
#include "platform/core_registry.h"
#include "platform/modem_link.h"
#include "platform/vek.h"
#include "tick/tick.h"

// The modem's sync word; null when smem.dll gave no item.
static volatile const uint32_t* smem_sync_item;

void modem_sync_item_alloc(void) {
    smem_sync_item = static_cast<volatile const uint32_t*>(
        modem_link_smem_alloc(SMEM_SYNC_ITEM, SMEM_SYNC_ITEM_SIZE));
}

// The driver library of the handshake, loaded, resolved and freed within it.
struct sync_driver {
    core_module module;
    smsm_set_state_fn set_state;
    smsm_clr_state_fn clr_state;
    smem_log_event_fn log_event;
};

#define SMEM_DLL_NAME_UNITS 260u // the "Dll" value's buffer: 520 bytes

static sync_driver sync_driver_load(void) {
    sync_driver d = {0, nullptr, nullptr, nullptr};
    core_hkey key;
    if (core_reg_open_key(HKEY_LOCAL_MACHINE, u"Drivers\\BuiltIn\\Smem", 0, 0, &key) == 0) {
        char16_t name[SMEM_DLL_NAME_UNITS];
        uint32_t size = sizeof name;
        if (core_reg_query_value(key, u"Dll", nullptr, nullptr, reinterpret_cast<uint8_t*>(name),
                                 &size) == 0) {
            name[SMEM_DLL_NAME_UNITS - 1] = 0; // a value of exactly 520 bytes loses its last unit
            d.module = core_load_library(name);
        }
        core_reg_close_key(key);
    }
    if (d.module) {
        d.clr_state =
            reinterpret_cast<smsm_clr_state_fn>(core_get_proc_address(d.module, u"smsm_clr_state"));
        d.set_state =
            reinterpret_cast<smsm_set_state_fn>(core_get_proc_address(d.module, u"smsm_set_state"));
        d.log_event =
            reinterpret_cast<smem_log_event_fn>(core_get_proc_address(d.module, u"smem_log_event"));
    }
    return d;
}

static void tick_enable_if_clear(void) {
    volatile uint32_t* control = reinterpret_cast<volatile uint32_t*>(tick_page + TICK_CONTROL_REG);
    if (*control & TICK_ENABLE)
        return;
    uint32_t held = vek_int_lock();
    *control = *control | TICK_ENABLE;
    if (held == 0)
        vek_int_free();
}

// Polls the sync word until it is non-zero or the time-out has passed, with
// the interrupt lock held by the caller; neither sleeps nor yields. Without
// an item there is nothing the modem could write, so the poll ends at once
// rather than hold every time query of the handset for the whole time-out.
static void sync_poll(timetick t0) {
    if (!smem_sync_item)
        return;
    for (;;) {
        uint32_t word = *smem_sync_item;
        timetick t = timetick_read_stable();
        if (word != 0 || t - t0 >= MODEM_SYNC_TIMEOUT)
            return;
    }
}

void modem_sync_handshake(void) {
    sync_driver d = sync_driver_load();
    tick_enable_if_clear();
    if (d.log_event)
        d.log_event(SMEM_LOG_SYNC_START, 0, 0, 0);
    uint32_t held = vek_int_lock();
    if (d.set_state)
        d.set_state(0, SMSM_APPS_SYNC_START);
    sync_poll(timetick_read_stable());
    if (held == 0)
        vek_int_free();
    if (d.log_event)
        d.log_event(SMEM_LOG_SYNC_END, 0, 0, 0);
    if (d.clr_state)
        d.clr_state(1, SMSM_APPS_SYNC_START);
    if (d.set_state)
        d.set_state(0, SMSM_APPS_SYNC_DONE);
    if (d.module)
        core_free_library(d.module);
}
