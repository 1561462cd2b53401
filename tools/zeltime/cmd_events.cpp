// event NAME, set-time DATE, rtc: the handset's named events, platform
// clock and time zone. This process works on the handset's kernel as one
// more process of it (the kernel's handlers run in the caller), with the
// segment it maps and the hive it opens; the handles it makes are its own
// and released before it exits.
#include "command.h"

#include "date_text.h"
#include "emu/kernel/civil_time.h"
#include "emu/kernel/event_namespace.h"
#include "emu/kernel/platform_clock.h"
#include "emu/kernel/time_zone.h"
#include "platform/core_events.h"
#include "registry_text.h"
#include "segment_map.h"

#include <cstdio>
#include <memory>

namespace zeltime {

namespace {

// The handset's kernel as this process reaches it; unmapped at the end.
struct kernel_session {
    zel::segment_mapping mapping;
    std::unique_ptr<zel::kernel_context> kernel;

    explicit kernel_session(const context& ctx) {
        require_running(ctx);
        std::string why;
        mapping = zel::segment_map(ctx.dir(), &why);
        if (!mapping.segment)
            fail(why);
        const std::string dir = ctx.dir();
        auto with_hive = [dir](const std::function<uint32_t(zel::hive&)>& body) {
            uint32_t code = 0;
            std::string error;
            std::unique_ptr<zel::hive> h = zel::hive::open(dir, code, error);
            return h ? body(*h) : code;
        };
        kernel.reset(new zel::kernel_context{*mapping.segment, dir, with_hive, true});
    }
    ~kernel_session() { zel::segment_unmap(mapping); }
    kernel_session(const kernel_session&) = delete;
    kernel_session& operator=(const kernel_session&) = delete;
};

std::string error_text(uint32_t error) {
    switch (error) {
    case ERROR_INVALID_NAME:
        return "a name is 1 to 260 characters with no backslash";
    case ERROR_NOT_ENOUGH_MEMORY:
        return "the handset's object namespace is full";
    }
    return "error " + std::to_string(error);
}

// Creates or opens the event, signals it and lets it go. False when no
// process of the handset had it open: the signal then went with it.
bool signal_event(zel::handset_segment& seg, const std::string& name) {
    std::u16string wide;
    if (!zel::utf8_to_utf16(name, wide))
        fail("the event name is not UTF-8");
    if (wide.empty())
        fail("an event name is 1 to 260 characters");
    uint32_t error = 0;
    const uint64_t handle =
        zel::kernel_event_open(seg, wide.data(), static_cast<uint32_t>(wide.size()), false, error);
    if (!handle)
        fail("event '" + name + "': " + error_text(error));
    const bool held_elsewhere = error == ERROR_ALREADY_EXISTS;
    zel::kernel_event_set(seg, handle, error);
    zel::kernel_handle_close(seg, handle, error);
    return held_elsewhere;
}

void event(const context& ctx, const std::string& name) {
    kernel_session k(ctx);
    if (!signal_event(k.kernel->seg, name))
        std::fprintf(stderr,
                     "zeltime: note: no process of the handset has '%s' open; the signal "
                     "ended with it\n",
                     name.c_str());
}

void set_time(const context& ctx, const std::string& text) {
    jul_date date{};
    std::string why;
    if (!parse_date_time(text, date, why))
        fail(why);
    SYSTEMTIME t{date.year, date.month, 0, date.day, date.hour, date.minute, date.second, 0};
    if (!zel::systemtime_valid(t))
        fail("'" + text + "' is no time the clock can be set to (a Gregorian date of 1601 to " +
             "30827, 00:00:00 to 23:59:59)");
    kernel_session k(ctx);
    if (!zel::kernel_clock_set(*k.kernel, t))
        fail("the platform clock refused " + text);
    signal_event(k.kernel->seg, "TimeAtomSetUserTimeEvent");
}

void rtc(const context& ctx, bool json) {
    kernel_session k(ctx);
    const SYSTEMTIME now = zel::kernel_clock_read(k.kernel->seg);
    TIME_ZONE_INFORMATION zone{};
    const uint32_t id = zel::kernel_time_zone_read(*k.kernel, zone);
    if (id == TIME_ZONE_ID_UNKNOWN)
        fail("the time zone cannot be read (see the registry hive of " + ctx.dir() + ")");
    const int daylight = id == TIME_ZONE_ID_DAYLIGHT ? 1 : 0;
    const std::string clock = zel::systemtime_text(now);
    if (json)
        std::printf("{\"clock\":\"%s\",\"bias\":%d,\"daylight\":%d}\n", clock.c_str(), zone.bias,
                    daylight);
    else
        std::printf("clock %s\nbias %d\ndaylight %d\n", clock.c_str(), zone.bias, daylight);
}

} // namespace

void add_event_commands(CLI::App& app, context& ctx) {
    auto name = std::make_shared<std::string>();
    CLI::App* e = app.add_subcommand("event", "create or open a named event of the handset and "
                                              "signal it");
    e->add_option("NAME", *name, "the event's name, e.g. TimeRegistryUpdatedEvent")->required();
    e->callback([&ctx, name] { event(ctx, *name); });

    auto date = std::make_shared<std::string>();
    CLI::App* s = app.add_subcommand(
        "set-time", "set the platform clock (universal time) as the handset's user would, then "
                    "signal TimeAtomSetUserTimeEvent");
    s->add_option("DATE", *date, "\"YYYY-MM-DD HH:MM:SS\", universal time")->required();
    s->callback([&ctx, date] { set_time(ctx, *date); });

    auto json = std::make_shared<bool>(false);
    CLI::App* r = app.add_subcommand("rtc", "the platform clock (universal time), the time "
                                            "zone's bias in minutes and whether daylight saving "
                                            "is in effect");
    r->add_flag("--json", *json, "one JSON object");
    r->callback([&ctx, json] { rtc(ctx, *json); });
}

} // namespace zeltime
