// notices [--follow] [--json]: the kernel's journal of time notices.
#include "command.h"

#include "notice_journal_read.h"
#include "segment_map.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace zeltime {

namespace {

void print_notices(const context& ctx, bool follow, bool json) {
    require_running(ctx);
    std::string why;
    zel::segment_mapping m = zel::segment_map(ctx.dir(), &why);
    if (!m.segment)
        fail(why);
    const auto& journal = *reinterpret_cast<const zel::notice_journal*>(m.segment->journal);
    uint64_t from = 0;
    for (;;) {
        const zel::journal_view v = zel::journal_read(journal, from);
        if (v.lost)
            std::printf(json ? "{\"lost\":%llu}\n" : "(%llu older notices rolled off)\n",
                        static_cast<unsigned long long>(v.lost));
        for (const zel::notice_entry& e : v.entries)
            std::printf("%s\n", (json ? zel::notice_json(e) : zel::notice_text(e)).c_str());
        std::fflush(stdout);
        from = v.next;
        if (!follow) {
            if (v.refused && !json)
                std::printf("(%llu records refused)\n", static_cast<unsigned long long>(v.refused));
            break;
        }
        if (m.segment->header.state.load() != zel::segment_state::up)
            fail("the handset halted");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    zel::segment_unmap(m);
}

} // namespace

void add_notice_commands(CLI::App& app, context& ctx) {
    struct flags {
        bool follow = false, json = false;
    };
    auto f = std::make_shared<flags>();
    CLI::App* n = app.add_subcommand("notices", "the kernel's journal of time notices, oldest first");
    n->add_flag("--follow,-f", f->follow, "keep printing new notices until interrupted");
    n->add_flag("--json", f->json, "one JSON object a line");
    n->callback([&ctx, f] { print_notices(ctx, f->follow, f->json); });
}

} // namespace zeltime
