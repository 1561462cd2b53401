#include "kernel_session.h"

#include "time_service.h"

#include "date_text.h"
#include "emu/kernel/civil_time.h"
#include "emu/kernel/event_namespace.h"
#include "emu/kernel/platform_clock.h"
#include "emu/kernel/time_zone.h"
#include "emu/plumbing/handset_log.h"
#include "emu/plumbing/input_bounds.h"
#include "emu/plumbing/printable_text.h"
#include "emu/registry/registry_text.h"
#include "event_holder.h"
#include "mapped_segment.h"
#include "platform/core_events.h"
#include "platform/time_events.h"

#include <chrono>
#include <functional>
#include <memory>

namespace zel::drive {

namespace {

// The handset's kernel as this process reaches it, through the segment
// the command mapped; its log and its hive through the directory's handle.
struct kernel_session {
    zel::kernel_context kernel;

    explicit kernel_session(const mapped_segment& mapped)
        : kernel{mapped.segment(), log_to(mapped.dir()), hive_of(mapped.dir()), true,
                 mapped.dir().path()} {}

    static zel::log_writer log_to(const zel::dir_handle& dir) {
        return [&dir](const char* who, const std::string& text, std::string& why) {
            return zel::handset_log_written(dir, who, text, why);
        };
    }
    static zel::hive_runner hive_of(const zel::dir_handle& dir) {
        return [&dir](const std::function<uint32_t(zel::hive&)>& body) {
            uint32_t code = 0;
            std::string error;
            std::unique_ptr<zel::hive> h = zel::hive::open(dir, code, error);
            return h ? body(*h) : code;
        };
    }
};

std::string error_text(uint32_t error) {
    switch (error) {
    case ERROR_INVALID_NAME:
        return "a name is 1 to " + std::to_string(zel::kEventNameUnits) +
               " characters with no backslash";
    case ERROR_NOT_ENOUGH_MEMORY:
        return "the handset's object namespace is full";
    }
    return "error " + std::to_string(error);
}

// How long a time event waits for the time event thread to open it: the
// thread runs at once on a quiet machine, but a loaded one may keep it from
// the processor for a while.
constexpr std::chrono::milliseconds kTimeEventPatience{2000};

// Whether the start-up has started the time event thread, which then opens
// its events of its own accord.
bool time_event_thread_started(const zel::handset_status& st) {
    return st.startup.step == zel::startup_step::tasks ||
           st.startup.step == zel::startup_step::done;
}

// Signals `name`; when `await_holder`, first gives a process of the handset
// kTimeEventPatience to open it, so that the signal is not lost to a thread
// that has yet to open it.
bool signal_in(zel::handset_segment& seg, const std::string& name, bool await_holder) {
    std::u16string wide;
    if (!zel::utf8_to_utf16(name, wide))
        fail("the event name is not UTF-8", failure_kind::argument);
    if (wide.empty())
        fail("an event name is 1 to " + std::to_string(zel::kEventNameUnits) + " characters",
             failure_kind::argument);
    if (await_holder)
        event_held_within(seg, wide, kTimeEventPatience);
    uint32_t error = 0;
    const zel::kernel_handle handle =
        zel::kernel_event_open(seg, wide.data(), static_cast<uint32_t>(wide.size()), false, error);
    if (!handle)
        fail("event '" + zel::printable_text(name) + "': " + error_text(error),
             error == ERROR_INVALID_NAME ? failure_kind::argument : failure_kind::refused);
    const bool held_elsewhere = error == ERROR_ALREADY_EXISTS;
    zel::kernel_event_set(seg, handle, error);
    zel::kernel_handle_close(seg, handle, error);
    return held_elsewhere;
}

} // namespace

bool event_signal(const mapped_segment& mapped, const std::string& name) {
    const bool await_holder = is_time_event(name) && time_event_thread_started(mapped.status());
    return signal_in(mapped.segment(), name, await_holder);
}

bool event_signal(const zel::dir_handle& dir, const std::string& name) {
    return event_signal(mapped_segment(dir), name);
}

bool user_time_set(const zel::dir_handle& dir, const std::string& text,
                   zel::handset_status* status) {
    jul_date date{};
    std::string why;
    if (!parse_date_time(text, date, why))
        fail(why, failure_kind::argument);
    SYSTEMTIME t{date.year, date.month, 0, date.day, date.hour, date.minute, date.second, 0};
    if (!zel::systemtime_valid(t))
        fail("'" + zel::printable_text(text) +
                 "' is no time the clock can be set to (a Gregorian date of " +
                 std::to_string(SYSTEMTIME_YEAR_MIN) + " to " +
                 std::to_string(SYSTEMTIME_YEAR_MAX) + ", 00:00:00 to 23:59:59)",
             failure_kind::argument);
    // The time service takes the clock's time as a 32-bit count of seconds:
    // beyond its calendar the time would wrap.
    if (!zel::user_date_check(date, why))
        fail("'" + zel::printable_text(text) + "' cannot be the user's time: " + why,
             failure_kind::argument);
    const mapped_segment mapped(dir);
    const zel::handset_status st = mapped.status();
    time_service_check(st, "hands the time to the modem");
    const kernel_session k(mapped);
    const uint32_t mark = failed_writes_mark(mapped.segment());
    if (!zel::kernel_clock_set(k.kernel, t))
        fail("the platform clock refused " + zel::printable_text(text));
    if (status)
        *status = st;
    const bool held =
        signal_in(k.kernel.seg, TIME_EVENT_NAME_SET_USER_TIME, time_event_thread_started(st));
    require_no_failed_write_since(mapped.segment(), mark,
                                  "the platform clock is set to " + zel::printable_text(text) +
                                      " UTC");
    return held;
}

rtc_reading rtc_read(const zel::dir_handle& dir) {
    const mapped_segment mapped(dir);
    const kernel_session k(mapped);
    rtc_reading r{zel::kernel_clock_read(k.kernel.seg), 0, false};
    TIME_ZONE_INFORMATION zone{};
    const uint32_t id = zel::kernel_time_zone_read(k.kernel, zone);
    if (id == TIME_ZONE_ID_UNKNOWN)
        fail("the time zone cannot be read (see the registry hive of " + dir.path() + ")");
    r.bias = zone.bias;
    r.daylight = id == TIME_ZONE_ID_DAYLIGHT;
    return r;
}

} // namespace zel::drive
