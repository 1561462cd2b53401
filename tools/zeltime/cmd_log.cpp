// log [-n N] [--since TIME] [--until TIME] [-b [ID]] [--source WHO]
// [--handset-time] [--json] [--follow]: the handset's log, a line for each
// thing the board, the device manager and the peers did, and a marker line
// ("boot: -- ... --") where each boot began.
#include "command.h"

#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/number_text.h"
#include "emu/plumbing/printable_text.h"
#include "emu/plumbing/utc_text.h"
#include "log_view.h"
#include "tools/drive/log_select.h"
#include "tools/drive/moment_text.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <thread>

namespace zeltime {
using namespace zel::drive;

namespace {

// Option values as typed. Numbers and times stay text until selection_of parses them, and empty
// text there sets no limit. The boot needs boot_given besides, because a bare -b is a valid
// request that leaves its text empty too.
struct log_args {
    std::string lines, since, until, boot;
    bool boot_given = false;
    std::vector<std::string> sources;
    bool follow = false, json = false, handset_first = false;
};

// Signed, as boots are also counted back from the latest: "-1" gives -1, and the empty text of a
// bare -b gives 0, the latest.
long boot_of(const std::string& text) {
    if (text.empty())
        return 0;
    int64_t n;
    std::string why;
    if (!zel::parse_i64(text, n, why))
        fail("--boot: " + why, failure_kind::argument);
    return static_cast<long>(n);
}

// Parses the option text into what log_select takes. A field whose option text is empty keeps the
// default of log_selection, and a number that does not parse fails as an argument error under the
// option's name.
log_selection selection_of(const log_args& a) {
    log_selection s;
    if (!a.lines.empty()) {
        uint32_t n;
        std::string why;
        if (!zel::parse_u32(a.lines, n, why))
            fail("-n: " + why, failure_kind::argument);
        s.last = n;
    }
    // The moment is rewritten by utc_text, so the selection holds one form however TIME was typed.
    // Relative forms such as "now" are resolved here once: with --follow, the limit stays at that
    // moment and does not move along.
    if (!a.since.empty())
        s.since = zel::utc_text(parse_moment(a.since));
    if (!a.until.empty())
        s.until = zel::utc_text(parse_moment(a.until));
    if (a.boot_given)
        s.boot = boot_of(a.boot);
    s.sources = a.sources;
    return s;
}

// JSON output returns early, so fold and the handset-first order act on the text form alone. The
// follow loop passes fold as false, since it hands over lines singly as they arrive.
void show_lines(const std::vector<std::string>& lines, const log_args& a, bool fold) {
    if (a.json) {
        for (const std::string& line : lines)
            std::cout << json_text(log_view_record(line)) << '\n';
        return;
    }
    for (const std::string& line : log_view_text(lines, {a.handset_first, fold}))
        std::cout << line << '\n';
}

void show_log(const context& ctx, const log_args& a) {
    const log_selection s = selection_of(a);
    const std::string dir = ctx.dir();
    const std::string path = zel::handset_path(dir, zel::kLogFile);
    std::ifstream in(path);
    // With --follow a log that does not exist yet is no error: nothing is printed for it here, and
    // the loop below tries to open it again on each round.
    if (!in && !a.follow)
        fail("no log in " + zel::printable_text(dir));
    show_lines(log_select(in, s), a, true);
    std::cout << std::flush;
    // Followed lines are all new, so later than --since and of the latest
    // boot; they are held to --until and --source, a line at a time as it
    // comes.
    log_selection followed = s;
    // The boot and the last-N limit are dropped because log_select now gets a stream of one line,
    // where neither can be counted. With "-n 5 --follow", at most five of the lines already there
    // are shown, then the new ones without that limit.
    followed.boot.reset();
    followed.last = std::numeric_limits<size_t>::max();
    // The condition does not change inside the loop: without --follow the body is skipped, and
    // with it the loop runs until the process is interrupted or an error is thrown.
    for (std::string line; a.follow;) {
        // Reaching the end leaves the stream in a failed state, in which getline would return
        // nothing even after the file had grown. Clearing it lets reading go on from the same
        // position.
        in.clear();
        if (!in.is_open())
            in.open(path);
        while (std::getline(in, line)) {
            std::istringstream one(line);
            show_lines(log_select(one, followed), a, false);
            // Flushed at each line, so that a reader on a pipe sees it at once and not when a
            // buffer fills.
            std::cout << std::flush;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

} // namespace

void add_log_command(CLI::App& app, context& ctx) {
    // The options write into this object during parsing, after this function has returned. The
    // callback's copy of the pointer keeps it alive until then.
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
    l->add_option("--until", a->until,
                  "lines up to TIME, by the host's stamp, in the forms of --since (default: to "
                  "the last line)")
        ->type_name("TIME");
    CLI::Option* boot = l->add_option("-b,--boot", a->boot,
                                      "the lines of one boot only: 0 or none the latest, -1 the "
                                      "one before, 1 the first in the log")
                            ->type_name("ID")
                            ->expected(0, 1);
    l->add_option("--source", a->sources,
                  "the lines of these writers only: board, modem, devmgr, kernel, radio, ril, "
                  "extension, boot, ... (repeat, or separate by commas)")
        ->type_name("WHO")
        ->delimiter(',');
    l->add_flag("--handset-time", a->handset_first,
                "the handset's time of day and sleep-clock count first on each line, then the "
                "host's stamp");
    l->add_flag("--json", a->json,
                "one JSON object a line: host, source, text, and count and handset where the "
                "line has them; nothing folded");
    l->add_flag("--follow,-f", a->follow, "keep printing new lines until interrupted");
    l->callback([&ctx, a, boot] {
        // The count tells a bare -b from no -b at all; the text is empty in both cases.
        a->boot_given = boot->count() > 0;
        show_log(ctx, *a);
    });
}

} // namespace zeltime
