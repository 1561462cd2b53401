// nitz [--time DATE] [--tz-offset MIN] [--dst-offset MIN]: one network time
// notification, delivered by the board's radio layer source.
#include "command.h"

#include "nitz_request.h"

#include <cstdio>
#include <memory>

namespace zeltime {

void add_nitz_commands(CLI::App& app, context& ctx) {
    auto a = std::make_shared<nitz_args>();
    CLI::App* n = app.add_subcommand(
        "nitz", "deliver one network time notification (no option: a record with no bit set)");
    n->add_option("--time", a->time, "\"YYYY-MM-DD HH:MM:SS\", universal time (default: none sent)")
        ->type_name("DATE");
    n->add_option("--tz-offset", a->tz_offset,
                  "time-zone offset in minutes, daylight included (default: none sent)")
        ->type_name("N");
    n->add_option("--dst-offset", a->dst_offset, "daylight offset in minutes (default: none sent)")
        ->type_name("N");
    n->callback([&ctx, a] {
        if (!nitz_deliver(ctx.dir(), *a))
            std::fprintf(stderr, "zeltime: no radio interface layer has registered\n");
    });
}

} // namespace zeltime
