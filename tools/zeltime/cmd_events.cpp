// event NAME, set-time DATE, rtc: the handset's named events, platform
// clock and time zone, worked on as one more process of the handset
// (kernel_session.h).
#include "command.h"
#include "tools/drive/date_text.h"

#include "emu/kernel/civil_time.h"
#include "emu/plumbing/printable_text.h"
#include "platform/time_events.h"
#include "record_output.h"
#include "tools/drive/event_holder.h"
#include "tools/drive/kernel_session.h"
#include "tools/drive/time_service.h"

#include <cstdio>
#include <memory>

namespace zeltime {
using namespace zel::drive;

namespace {

// What the time event thread does with each of its events.
std::string time_event_effect(const std::string& name, const zel::handset_status& st,
                              const std::string& handset_words) {
    // The two registry events have a fixed effect; only the user-time event depends on the status
    // and on how the handset is named in commands. Another name gives an empty string.
    if (name == TIME_EVENT_NAME_REGISTRY_UPDATED)
        return "the time event thread reads the time settings and sends a settings notice";
    if (name == TIME_EVENT_NAME_REGISTRY_FLUSH)
        return "the time event thread flushes HKEY_CURRENT_USER";
    if (name == TIME_EVENT_NAME_SET_USER_TIME)
        return user_time_handover_text(st, handset_words);
    return {};
}

// The status is taken before the signal. That lets time_service_check refuse a time event while
// nothing has been signalled yet, and it means the "next" line speaks of the start-up step as it
// stood before the signal.
void event(const context& ctx, const std::string& name) {
    const bool time_event = is_time_event(name);
    const zel::dir_handle dir = ctx.open();
    const mapped_segment handset(dir);
    const zel::handset_status st = handset.status();
    if (time_event)
        time_service_check(st, "waits for " + name);
    // An event nobody holds is not a failure of the command: the note goes to stderr, stdout stays
    // empty and the function returns normally.
    if (!event_signal(handset, name)) {
        std::fprintf(stderr, "zeltime: note: %s\n", event_unheld_text(name).c_str());
        return;
    }
    // The name is the user's own text, so it passes through printable_text before it reaches the
    // terminal.
    std::printf("signalled: %s\n", zel::printable_text(name).c_str());
    if (time_event && st.startup.step != zel::startup_step::none)
        std::printf("next: %s\n", time_event_effect(name, st, ctx.handset_words()).c_str());
}

// user_time_set does both halves, the clock and the signal, and fills st on the way. Its result
// tells only of the event, so the clock line is printed in either case and the signal lines only
// when the event was held.
void set_time(const context& ctx, const std::string& text) {
    zel::handset_status st;
    const bool held = user_time_set(ctx.open(), text, &st);
    std::printf("platform clock: set to %s\n", date_rfc3339(text).c_str());
    if (!held) {
        std::fprintf(stderr, "zeltime: note: %s\n", user_time_unheld_text().c_str());
        return;
    }
    // The macro is joined to the text by literal concatenation, so it must stay a string literal.
    std::printf("signalled: " TIME_EVENT_NAME_SET_USER_TIME "\n");
    if (st.startup.step != zel::startup_step::none)
        std::printf("next: %s\n", user_time_handover_text(st, ctx.handset_words()).c_str());
}

// The bias is what must be added to local time to get UTC: at UTC+01:00 it is -60, and 13:00 local
// less 60 minutes is 12:00 UTC.
void rtc(const context& ctx, bool json) {
    const rtc_reading reading = rtc_read(ctx.open());
    record r;
    r["clock"] = zel::systemtime_utc_text(reading.clock);
    r["bias_minutes"] = reading.bias;
    r["daylight"] = reading.daylight;
    print_record(r, json);
}

} // namespace

// Each command owns its argument through a shared pointer copied into its callback, since parsing
// happens after this function returns. ctx is held by reference and must outlive the app's parse.
void add_event_commands(CLI::App& app, context& ctx) {
    auto name = std::make_shared<std::string>();
    CLI::App* e = app.add_subcommand("event", "create or open a named event of the handset and "
                                              "signal it");
    e->add_option("NAME", *name, "the event's name, e.g. " TIME_EVENT_NAME_REGISTRY_UPDATED)
        ->required();
    e->callback([&ctx, name] { event(ctx, *name); });

    auto date = std::make_shared<std::string>();
    CLI::App* s = app.add_subcommand(
        "set-time", "set the platform clock (universal time) as the handset's user would, then "
                    "signal " TIME_EVENT_NAME_SET_USER_TIME);
    s->add_option("DATE", *date,
                  "\"YYYY-MM-DD HH:MM:SS\" in UTC, or RFC 3339 (2030-01-01T01:00:00+01:00)")
        ->required();
    s->callback([&ctx, date] { set_time(ctx, *date); });

    auto json = std::make_shared<bool>(false);
    CLI::App* r = app.add_subcommand("rtc", "the platform clock (UTC), the time zone's bias in "
                                            "minutes (UTC = local time + bias) and whether "
                                            "daylight saving is in effect");
    add_json_flag(*r, *json);
    r->callback([&ctx, json] { rtc(ctx, *json); });
}

} // namespace zeltime
