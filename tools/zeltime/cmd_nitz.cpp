// nitz [--time DATE] [--tz-offset MIN] [--dst-offset MIN]: one network time
// notification, delivered by the board's radio layer source.
#include "command.h"
#include "tools/drive/date_text.h"

#include "tools/drive/nitz_request.h"
#include "tools/drive/time_service.h"

#include <cstdio>
#include <memory>

namespace zeltime {
using namespace zel::drive;

void add_nitz_commands(CLI::App& app, context& ctx) {
    auto a = std::make_shared<nitz_args>();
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
    n->callback([&ctx, a] {
        zel::handset_status st;
        const int delivered = nitz_deliver(ctx.open(), *a, &st);
        if (delivered == 0)
            fail(nitz_unregistered_text(st));
        std::printf("delivered: to %d radio interface layer%s\n", delivered,
                    delivered == 1 ? "" : "s");
        if (!a->time.empty())
            std::printf("time: %s\n", date_rfc3339(a->time).c_str());
        if (!a->tz_offset.empty())
            std::printf("time-zone offset: %s min\n", a->tz_offset.c_str());
        if (!a->dst_offset.empty())
            std::printf("daylight offset: %s min\n", a->dst_offset.c_str());
        const bool anything = !(a->time.empty() && a->tz_offset.empty() && a->dst_offset.empty());
        if (st.startup.step != zel::startup_step::none && anything)
            std::printf(
                "next: the time service applies it unless NITZUpdateTime is 0%s\n",
                a->time.empty()
                    ? ""
                    : ("; it sets the platform clock, and " + user_time_handover_text(st)).c_str());
    });
}

} // namespace zeltime
