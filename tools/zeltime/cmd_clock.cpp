// clock show | set N | advance N | enable | disable, and ticks.
#include "command.h"

#include "emu/boot/handset_boot.h"
#include "emu/plumbing/board_protocol.h"
#include "emu/plumbing/number_text.h"
#include "lock_wait_notice.h"
#include "status_record.h"
#include "tools/drive/count_set_note.h"
#include "tools/drive/tick_unit_names.h"
#include "zel_time.h"

#include <cstdio>
#include <utility>

namespace zeltime {
using namespace zel::drive;

namespace {

// n has a value only after a successful parse, so the return relies on fail() not coming back.
uint32_t u32_arg(const std::string& text) {
    uint32_t n;
    std::string why;
    if (!zel::parse_u32(text, n, why))
        fail(why, failure_kind::argument);
    return n;
}

// One status is both tested and printed, so the record describes the same moment as the running
// check. For a handset that isn't running, require_running is left to raise the failure.
void show(const context& ctx, bool json) {
    const zel::dir_handle dir = ctx.open();
    const zel::handset_status s = zel::handset_status_read(dir);
    if (!s.running)
        require_running(dir);
    print_record(clock_record(s), json);
}

void add_clock(CLI::App& app, context& ctx) {
    CLI::App* c = app.add_subcommand("clock", "show or drive the sleep clock");
    // A bare `clock` is refused by the parser: exactly one verb has to follow.
    c->require_subcommand(1);
    auto json = std::make_shared<bool>(false);
    CLI::App* show_command = c->add_subcommand(
        "show", "the mode, the enable bit, the count and the ticks run since boot");
    add_json_flag(*show_command, *json);
    show_command->callback([&ctx, json] { show(ctx, *json); });
    // The two verbs that take a number differ only in the request they build and in `set`, which
    // asks for the note on the count's change.
    const struct {
        const char *verb, *help;
        std::string (*request)(uint32_t);
        bool set;
    } counts[] = {
        {"set",
         "set the count to N (0 .. 2^32-1); set down, the time of day jumps ahead (boot --count "
         "N keeps it whole)",
         zel::clock_set_request, true},
        {"advance", "let N ticks pass (the count may wrap)", zel::clock_advance_request, false},
    };
    for (const auto& v : counts) {
        // A fresh string on each pass, so `set` and `advance` don't share their N. The callback
        // copies request and set out of the row, because the table is gone by the time it runs.
        auto n = std::make_shared<std::string>();
        CLI::App* s = c->add_subcommand(v.verb, v.help);
        s->add_option("N", *n, "decimal or 0x-hex")->required();
        s->callback([&ctx, n, request = v.request, set = v.set] {
            // Parsed before the directory is opened, so a malformed N fails without a request to
            // the board.
            const uint32_t value = u32_arg(*n);
            const zel::dir_handle dir = ctx.open();
            // Has to be read before board_ask, which replaces the count the note compares with.
            // For `advance` the 0 is a filler that nothing reads.
            const uint32_t before = set ? zel::handset_status_read(dir).count : 0;
            board_ask(dir, request(value));
            // Goes to stderr, so a script reading stdout doesn't meet it.
            if (const std::string note = set ? count_set_note(before, value) : ""; !note.empty())
                std::fprintf(stderr, "zeltime: note: %s\n", note.c_str());
        });
    }
    using kind = zel::board_command::kind;
    for (const auto& [verb, what] :
         {std::pair{"enable", kind::clock_enable}, std::pair{"disable", kind::clock_disable}})
        c->add_subcommand(verb, std::string(verb) + " the counter (TICK_ENABLE)")
            ->callback([&ctx, what] { board_ask(ctx.open(), zel::board_request_text(what)); });
}

void add_ticks(CLI::App& app, context& ctx) {
    struct args {
        bool ms = false, json = false;
        std::string elapsed, unit = "ticks";
    };
    auto a = std::make_shared<args>();
    CLI::App* t = app.add_subcommand("ticks", "the counter as this process's library reads it");
    t->add_flag("--ms", a->ms, "timetick_get_ms: the handset's millisecond count");
    // Kept so that --unit can require it: `ticks --unit msec` alone is refused by the parser,
    // while the default unit, not being given on the command line, asks for nothing.
    auto* start = t->add_option("--elapsed", a->elapsed, "timetick_get_elapsed since the count N")
                      ->type_name("N");
    t->add_option("--unit", a->unit,
                  "unit of --elapsed: ticks, usec, msec, secs, mins, hours (default ticks)")
        ->type_name("UNIT")
        ->needs(start)
        ->check(CLI::IsMember(tick_unit_names()));
    add_json_flag(*t, a->json);
    t->callback([&ctx, a] {
        // An empty string stands for "--elapsed not given", here and in the choice of read below.
        if (a->ms && !a->elapsed.empty())
            fail("--ms and --elapsed are two different reads; give one", failure_kind::argument);
        const uint32_t from = a->elapsed.empty() ? 0 : u32_arg(a->elapsed);
        const zel::dir_handle dir = ctx.open();
        // The timetick calls below take no handset argument; they read through this process's own
        // attachment, so it has to be in place first.
        require_attached(dir);
        record r;
        {
            // The inner block limits the notice's life to the library's reads: it is destroyed
            // before the value is printed.
            const lock_wait_notice told(dir);
            if (a->ms) {
                r["ms"] = timetick_get_ms();
            } else if (!a->elapsed.empty()) {
                r["elapsed"] = timetick_get_elapsed(from, tick_unit_of(a->unit));
                r["unit"] = a->unit;
                r["since"] = from;
            } else {
                r["ticks"] = timetick_get();
            }
        }
        print_value(r, a->json);
    });
}

} // namespace

void add_clock_commands(CLI::App& app, context& ctx) {
    add_clock(app, ctx);
    add_ticks(app, ctx);
}

} // namespace zeltime
