// boot, halt, status.
#include "command.h"

#include "emu/boot/handset_boot.h"
#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/number_text.h"
#include "emu/plumbing/printable_text.h"
#include "foreground.h"
#include "status_record.h"
#include "tools/drive/boot_options.h"
#include "tools/drive/startup_wait.h"
#include "wait_line.h"

#include <climits>
#include <cstdio>
#include <unistd.h>

namespace zeltime {
using namespace zel::drive;

namespace {

// Both ways of booting share the request and the making of parent directories. In the foreground
// run_foreground takes over and no result line is printed; otherwise boot() blocks while its waits
// are shown, then the outcome goes to stdout.
void boot_command(const context& ctx, const boot_args& a, bool foreground) {
    zel::boot_request r = boot_request_of(ctx.dir(), a, bin_dir());
    // The per-user default lives under directories a new account lacks; a
    // directory named by the user is taken as it is.
    std::string error;
    if (ctx.handset_option.empty() && !zel::handset_dir_make_parents(r.board.dir, error))
        fail(error);
    if (foreground) {
        run_foreground(r);
        return;
    }
    // Declared ahead of on_wait, which holds it by reference: it must live until boot() has
    // returned.
    wait_line shown;
    r.on_wait = [&shown](const zel::startup_phase& phase) {
        // A phase without status text leaves the shown line as it was.
        if (const startup_wait w = startup_wait_text(phase); !w.status.empty())
            shown.show(w.status, w.advice);
    };
    const std::string note = boot(r);
    // Ends the wait line before the result is printed, so the two don't mix on a terminal.
    shown.end();
    // With --no-wait the driver may still be starting, so the line says "started" and doesn't
    // claim the handset is up.
    std::printf("handset %s in %s (%s clock)\n", a.no_wait ? "started" : "up", r.board.dir.c_str(),
                a.manual ? "manual" : "live");
    if (!note.empty())
        std::printf("%s\n", note.c_str());
}

} // namespace

// readlink writes no terminating zero, so the string is built from the returned length. On failure
// n is -1 and the result is empty, which bin_dir tests for.
std::string program_path() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// The link holds an absolute path, so there is a slash to cut at: /opt/zel/bin/zeltime gives
// /opt/zel/bin. With no path known it falls back to the current directory.
std::string bin_dir() {
    const std::string path = program_path();
    return path.empty() ? "." : path.substr(0, path.rfind('/'));
}

void add_handset_commands(CLI::App& app, context& ctx) {
    auto a = std::make_shared<boot_args>();
    auto foreground = std::make_shared<bool>(false);
    CLI::App* b = app.add_subcommand("boot", "boot a handset; returns once it is up");
    b->add_flag("--manual-clock", a->manual,
                "the count holds until `clock set` or `clock advance`");
    b->add_option("--count", a->count, "initial count, decimal or 0x-hex (default 0)")
        ->type_name("N");
    b->add_flag("--clock-disabled", a->disabled, "boot with TICK_ENABLE clear: the count holds");
    b->add_flag("--board-only", a->board_only, "the board alone, without the device manager");
    b->add_flag("--foreground", *foreground,
                "run the handset in this terminal, showing its log, until Ctrl-C halts it");
    // The parser refuses the pair, as a foreground run stays until the handset halts and has
    // nothing to return early from.
    b->add_flag("--no-wait", a->no_wait,
                "return once the processes are started; the driver's start-up goes on")
        ->excludes("--foreground");
    b->add_option("--modem-delay-ms", a->modem_delay_ms,
                  "sleep-clock ms from the handshake's 0x400 to the modem's sync word (default 0)")
        ->type_name("N");
    b->add_flag("--modem-silent", a->modem_silent, "the modem never writes its sync word");
    b->add_flag("--modem-state-clear", a->modem_state_clear,
                "leave the modem's 0x100 of state entry 0 clear: no bases are asked for");
    b->add_option("--clock-update-us", a->update_us,
                  "live clock update period in microseconds (default 210)")
        ->type_name("N");
    b->callback([&ctx, a, foreground] { boot_command(ctx, *a, *foreground); });

    app.add_subcommand("halt", "stop every process of the handset; the registry stays")
        ->callback([&ctx] {
            const std::string dir = ctx.dir();
            // Waits are told on stderr while the halt goes on, leaving stdout to the single result
            // line.
            const bool halted = halt_showing_waits(dir, [](const std::string& waiting) {
                std::fprintf(stderr, "zeltime: %s\n", waiting.c_str());
            });
            if (halted) {
                std::printf("halted %s\n", zel::printable_text(dir).c_str());
                return;
            }
            // Stopping a stopped handset succeeds, as stopping a stopped
            // service does.
            std::printf("no handset runs in %s; nothing to halt\n",
                        zel::printable_text(dir).c_str());
        });

    auto json = std::make_shared<bool>(false);
    CLI::App* s = app.add_subcommand("status", "whether the handset runs, and its clock");
    add_json_flag(*s, *json);
    // The record is printed before either failure, so a caller gets the full status along with the
    // failing exit. The problem is tested first: a handset that has one and isn't running reports
    // the problem, not merely that none runs. The separate not_running kind keeps the plain
    // stopped case distinct from it.
    s->callback([&ctx, json] {
        const zel::dir_handle dir = ctx.open();
        const zel::handset_status st = zel::handset_status_read(dir);
        print_record(status_record(st), *json);
        if (!st.problem.empty())
            fail(st.problem);
        if (!st.running)
            fail("no handset runs in " + zel::printable_text(dir.path()),
                 failure_kind::not_running);
    });
}

} // namespace zeltime
