// The values the emulated handset holds as copies of the time service's:
// the sleep-clock page the board lays out, the notice the kernel takes, the
// modem's side of the start-up handshake, its stamps, the radio layer's
// notification, and the sleep the command line tells of. Neither side
// includes the other's headers (the emulation is the device, which the
// library reaches only through the platform's calls), so each keeps its
// own; this file sees both, and a build in which one drifts stops here.
// The binding's own copies of the emulated kernel's values are held in the
// binding's sources (platform/linux/core_events.cpp, attach.cpp,
// vek_lock.cpp).
#include "emu/kernel/notice_journal.h"
#include "emu/plumbing/handset_segment.h"
#include "emu/plumbing/modem_clock.h"
#include "emu/plumbing/modem_shared.h"
#include "emu/plumbing/radio_protocol.h"
#include "handset/handset.h"
#include "handset/nitz.h"
#include "host/host.h"
#include "tick/tick.h"
#include "timeval/timeval.h"
#include "tod/rebase.h"
#include "tod/tod.h"
#include "tools/drive/time_service.h"

#include <bit>
#include <cstddef>

namespace {

// The sleep-clock register page (tick/tick.h) as the board lays it out
// (handset_segment.h): the count register is the high half of the word at
// offset 0, so offset 4 on this little-endian host.
static_assert(TICK_PAGE_PHYS == zel::kTickPagePhys && TICK_PAGE_SIZE == zel::kTickPageSize);
static_assert(TICK_RATE_HZ == zel::kTickRate);
static_assert(std::endian::native == std::endian::little);
static_assert(TICK_COUNT_REG == offsetof(zel::sleep_clock_page, published) + sizeof(uint32_t));
static_assert(TICK_CONTROL_REG == offsetof(zel::sleep_clock_page, control));
static_assert(TICK_ENABLE == zel::kTickEnable);

// The notice (tod/tod.h) as the kernel takes it (notice_journal.h), and
// the words its readers take each field from (the view's notice_stamp,
// zeltime's and Python's notice records).
static_assert(IOCTL_TIME_NOTICE == zel::kIoctlTimeNotice);
static_assert(TIME_NOTICE_BASES == zel::kNoticeBasesKind &&
              sizeof(time_notice_bases_record) == zel::kNoticeBasesSize);
static_assert(TIME_NOTICE_SETTINGS == zel::kNoticeSettingsKind &&
              sizeof(time_notice_settings_record) == zel::kNoticeSettingsSize);
static_assert(offsetof(time_notice_bases_record, tick) == 1 * sizeof(uint32_t) &&
              offsetof(time_notice_bases_record, stamp_low) == 2 * sizeof(uint32_t) &&
              offsetof(time_notice_bases_record, stamp_high) == 3 * sizeof(uint32_t));
static_assert(offsetof(time_notice_settings_record, use_gsm_network_time) == 1 * sizeof(uint32_t) &&
              offsetof(time_notice_settings_record, apps_to_modem_time_offset) ==
                  2 * sizeof(uint32_t));

// The start-up handshake (host/host.h) and the re-base's state bit
// (tod/rebase.h) as the modem keeps them (modem_shared.h).
static_assert(SMEM_SYNC_ITEM == zel::kSmemSyncItem && SMEM_SYNC_ITEM < zel::kSmemItems);
static_assert(SMEM_SYNC_ITEM_SIZE == zel::kSmemSyncItemSize);
static_assert(SMSM_APPS_SYNC_START == zel::kSmsmAppsSyncStart);
static_assert(SMSM_APPS_SYNC_DONE == zel::kSmsmAppsSyncDone);
static_assert(MODEM_SYNC_TIMEOUT == zel::kHandshakeTimeoutTicks);
static_assert(SMSM_MODEM_BASES_READY == zel::kSmsmModemUp);

// The stamp's fine units (timeval/timeval.h) as the modem counts its time
// (modem_clock.h).
static_assert(STAMP_FINE_PER_TICK == zel::kFinePerTick);
static_assert(STAMP_FINE_PER_PERIOD == zel::kFinePerPeriod);

// The network time notification (handset/nitz.h) as ril.dll sends it
// (radio_protocol.h).
static_assert(NITZ_NOTIFY_CLASS == zel::kRadioNitzClass);
static_assert(NITZ_NOTIFY_CODE == zel::kRadioNitzCode);

// The time event thread's sleep before it hands the user's time to the
// modem (handset/handset.h), as the command line tells of it.
static_assert(TIME_EVENT_SET_USER_TIME_DELAY_MS == zel::drive::kUserTimeDelayMs);

} // namespace
