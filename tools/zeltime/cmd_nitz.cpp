// nitz [--time DATE] [--tz-offset MIN] [--dst-offset MIN] [--wait]: one
// network time notification, delivered by the board's radio layer source;
// with --wait, returned from once the time service has applied it.
#include "command.h"
#include "tools/drive/date_text.h"

#include "tools/drive/mapped_segment.h"
#include "tools/drive/nitz_request.h"
#include "tools/drive/nitz_wait.h"
#include "tools/drive/time_service.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

namespace zeltime {
using namespace zel::drive;

namespace {

// How long --wait waits for the time service: long past what a loaded
// machine keeps a thread from the processor, short of a hung handset.
constexpr std::chrono::seconds kApplyPatience{10};

struct nitz_options : nitz_args {
    bool wait = false;
};

// What follows the delivery, as a line; empty for a record with nothing
// in it, or a handset without a time service.
std::string next_text(const nitz_options& a, const zel::handset_status& st,
                      const std::string& handset_words) {
    const bool anything = !(a.time.empty() && a.tz_offset.empty() && a.dst_offset.empty());
    if (st.startup.step == zel::startup_step::none || !anything)
        return {};
    if (!a.wait)
        return "the time service applies it a moment later unless NITZUpdateTime is 0 (--wait "
               "returns once it has)" +
               std::string(a.time.empty() ? ""
                                          : "; it sets the platform clock, and the time "
                                            "event thread hands that to the modem");
    if (a.time.empty())
        return {};
    return user_time_handover_text(st, handset_words);
}

} // namespace

void add_nitz_commands(CLI::App& app, context& ctx) {
    auto a = std::make_shared<nitz_options>();
    CLI::App* n = app.add_subcommand(
        "nitz", "deliver one network time notification (no option: a record with no bit set)");
    n->add_option("--time", a->time,
                  "\"YYYY-MM-DD HH:MM:SS\" in UTC, or RFC 3339 (default: none sent)")
        ->type_name("DATE");
    n->add_option("--tz-offset", a->tz_offset,
                  "time-zone offset in minutes, daylight included (default: none sent)")
        ->type_name("N");
    n->add_option("--dst-offset", a->dst_offset, "daylight offset in minutes (default: none sent)")
        ->type_name("N");
    n->add_flag("--wait", a->wait,
                "return once the time service has applied it (the time zone written and, with "
                "--time, the time event thread's hand-over to the modem begun), or fail saying "
                "why not within 10 s");
    n->callback([&ctx, a] {
        const zel::dir_handle d = ctx.open();
        const nitz_marks before = a->wait ? nitz_marks_read(d) : nitz_marks{};
        std::optional<mapped_segment> mapped;
        uint32_t mark = 0;
        if (a->wait) {
            mapped.emplace(d);
            mark = failed_writes_mark(mapped->segment());
        }
        zel::handset_status st;
        const int delivered = nitz_deliver(d, *a, &st);
        if (delivered == 0)
            fail(nitz_unregistered_text(st));
        if (a->wait && st.startup.step != zel::startup_step::none) {
            nitz_await_applied(d, *a, before, delivered, kApplyPatience);
            require_no_failed_write_since(mapped->segment(), mark, "the network time is applied");
        }
        std::printf("delivered: to %d radio interface layer%s\n", delivered,
                    delivered == 1 ? "" : "s");
        if (!a->time.empty())
            std::printf("time: %s\n", date_rfc3339(a->time).c_str());
        if (!a->tz_offset.empty())
            std::printf("time-zone offset: %s min\n", a->tz_offset.c_str());
        if (!a->dst_offset.empty())
            std::printf("daylight offset: %s min\n", a->dst_offset.c_str());
        if (a->wait && st.startup.step != zel::startup_step::none)
            std::printf("applied: by the time service\n");
        if (const std::string next = next_text(*a, st, ctx.handset_words()); !next.empty())
            std::printf("next: %s\n", next.c_str());
    });
}

} // namespace zeltime
