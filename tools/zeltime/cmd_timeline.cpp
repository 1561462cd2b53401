// timeline [--since T] [--until T] [-o FILE.html] [--text]: the run of the
// handset on its own time axis, as one self-contained page or as a table.
#include "command.h"

#include "emu/plumbing/utc_text.h"
#include "tools/drive/moment_text.h"
#include "tools/drive/timeline_page.h"
#include "tools/drive/timeline_table.h"

#include <iostream>
#include <memory>

namespace zeltime {
using namespace zel::drive;

namespace {

// The parser fills these fields and the callback reads them; a string left empty means the option
// was not given.
struct timeline_args {
    std::string since, until, output;
    bool text = false;
};

void show_timeline(const context& ctx, const timeline_args& a) {
    timeline_range range;
    // An end that was not given keeps the value timeline_range starts with. Both times are parsed
    // before the handset directory is opened or any page is written.
    if (!a.since.empty())
        range.since_ms = parse_moment(a.since);
    if (!a.until.empty())
        range.until_ms = parse_moment(a.until);
    const zel::dir_handle dir = ctx.open();
    if (a.text) {
        // The table goes to standard output, so the output path plays no part on this branch.
        std::cout << timeline_table(timeline_read(dir, range)) << std::flush;
        return;
    }
    // An empty output path is passed on as it is, and what timeline_write returns is printed.
    std::cout << timeline_write(dir, range, a.output) << std::endl;
}

} // namespace

void add_timeline_command(CLI::App& app, context& ctx) {
    // The options below are bound to fields of this object, which the parser writes to after this
    // function has returned. The callback's copy of the pointer keeps it alive until then.
    auto a = std::make_shared<timeline_args>();
    CLI::App* t = app.add_subcommand(
        "timeline", "the run on the handset's own time: a page of lanes (the sleep clock, base "
                    "pairs, re-bases, the modem, network and user time, settings, the start-up, "
                    "interrupt-lock holds) for a browser, or a table");
    t->add_option("--since", a->since,
                  "records from TIME on, by the handset's time of day: RFC 3339 or \"YYYY-MM-DD "
                  "HH:MM:SS\" in UTC (default: from the first)")
        ->type_name("TIME");
    t->add_option("--until", a->until,
                  "records up to TIME, by the handset's time of day (default: to the last)")
        ->type_name("TIME");
    auto* o = t->add_option("-o,--output", a->output,
                            "write the page to FILE (default: timeline.html in the handset "
                            "directory); prints the path written")
                  ->type_name("FILE.html");
    // The parser refuses --text together with -o, so show_timeline never has to choose between
    // them.
    t->add_flag("--text", a->text, "print the same story as a table instead")->excludes(o);
    // The context is held by reference, so it must outlive the parse; the arguments are shared by
    // value.
    t->callback([&ctx, a] { show_timeline(ctx, *a); });
}

} // namespace zeltime
