// log [-n N] [--since TIME] [--follow]: the handset's log, a line for each
// thing the board, the device manager and the peers did, and a marker line
// ("boot: -- ... --") where each boot began.
#include "command.h"

#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/number_text.h"
#include "emu/plumbing/printable_text.h"
#include "emu/plumbing/utc_text.h"
#include "tools/drive/log_select.h"
#include "tools/drive/moment_text.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

namespace zeltime {
using namespace zel::drive;

namespace {

struct log_args {
    std::string lines, since;
    bool follow = false;
};

log_selection selection_of(const log_args& a) {
    log_selection s;
    if (!a.lines.empty()) {
        uint32_t n;
        std::string why;
        if (!zel::parse_u32(a.lines, n, why))
            fail("-n: " + why, failure_kind::argument);
        s.last = n;
    }
    if (!a.since.empty())
        s.since = zel::utc_text(parse_moment(a.since));
    return s;
}

void show_log(const context& ctx, const log_args& a) {
    const log_selection s = selection_of(a);
    const std::string dir = ctx.dir();
    const std::string path = zel::handset_path(dir, zel::kLogFile);
    std::ifstream in(path);
    if (!in && !a.follow)
        fail("no log in " + zel::printable_text(dir));
    for (const std::string& line : log_select(in, s))
        std::cout << line << '\n';
    std::cout << std::flush;
    // Followed lines are all new, so later than --since, and all shown.
    for (std::string line; a.follow;) {
        in.clear();
        if (!in.is_open())
            in.open(path);
        while (std::getline(in, line))
            std::cout << line << '\n' << std::flush;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

} // namespace

void add_log_command(CLI::App& app, context& ctx) {
    auto a = std::make_shared<log_args>();
    CLI::App* l = app.add_subcommand("log", "the handset's log: what the board and its peers did, "
                                            "a marker line at each boot");
    l->add_option("-n,--lines", a->lines, "the last N lines only (default: every line)")
        ->type_name("N");
    l->add_option("--since", a->since,
                  "lines from TIME on: RFC 3339 (2026-12-23T11:49:37Z), \"YYYY-MM-DD "
                  "HH:MM:SS\" or YYYY-MM-DD in UTC, now, today, yesterday, or \"N "
                  "s|min|h|d ago\" (default: from the first line)")
        ->type_name("TIME");
    l->add_flag("--follow,-f", a->follow, "keep printing new lines until interrupted");
    l->callback([&ctx, a] { show_log(ctx, *a); });
}

} // namespace zeltime
