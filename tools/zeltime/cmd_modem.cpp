// modem show|offset|push|state: the board's emulated modem, through the
// board's control channel. `modem push` and `modem offset` send the modem's
// pair to the registered extensions, which install it in their processes;
// `bases` (cmd_time.cpp) installs a pair from this process instead.
#include "command.h"

#include <cstdio>

namespace zeltime {

namespace {

// The board's answer, without its "ok", printed as it comes.
void modem_request(const context& ctx, const std::string& request) {
    const std::string answer = board_ask(ctx.dir(), request);
    if (!answer.empty())
        std::printf("%s\n", answer.c_str());
}

} // namespace

void add_modem_commands(CLI::App& app, context& ctx) {
    CLI::App* m = app.add_subcommand("modem", "the emulated modem: its time, state and base pairs");
    m->require_subcommand(1);

    m->add_subcommand("show", "its time and offset, state entries 0 and 1, the sync word, "
                              "and the events logged through the driver library")
        ->callback([&ctx] { modem_request(ctx, "modem show"); });

    auto ms = std::make_shared<std::string>();
    CLI::App* o = m->add_subcommand(
        "offset", "set its offset from boot UTC in ms (signed) and send the new pair; prints it");
    o->add_option("MS", *ms, "milliseconds, e.g. 5000 or -250")
        ->required()
        ->allow_extra_args(false);
    o->callback([&ctx, ms] { modem_request(ctx, "modem offset " + *ms); });

    m->add_subcommand("push", "send its pair to the registered extensions now; prints TICK STAMP")
        ->callback([&ctx] { modem_request(ctx, "modem push"); });

    struct state_args {
        std::string op, entry, bits;
    };
    auto s = std::make_shared<state_args>();
    CLI::App* st =
        m->add_subcommand("state", "set or clear bits of a state entry; prints the word");
    st->add_option("OP", s->op, "set or clear")->required()->check(CLI::IsMember({"set", "clear"}));
    st->add_option("ENTRY", s->entry, "state entry, 0 to 7")->required();
    st->add_option("BITS", s->bits, "bits (decimal or 0x-hex)")->required();
    st->callback(
        [&ctx, s] { modem_request(ctx, "modem state " + s->op + " " + s->entry + " " + s->bits); });
}

} // namespace zeltime
