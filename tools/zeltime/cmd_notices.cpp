// notices [--follow] [--json]: the kernel's journal of time notices.
#include "command.h"

#include "emu/view/notice_journal_view.h"
#include "notice_record.h"
#include "tools/drive/mapped_segment.h"

#include <chrono>
#include <thread>

namespace zeltime {

namespace {

// Prints the journal from the mapped segment in passes. The position starts at 0 and moves to
// v.next after each read, so a pass takes up where the one before ended; without --follow there is
// a single pass.
void print_notices(const context& ctx, bool follow, bool json) {
    const zel::dir_handle dir = ctx.open();
    const mapped_segment handset(dir);
    const zel::handset_segment& seg = handset.segment();
    // This refers into the mapping that handset owns, so handset must outlive every use of it.
    const auto& journal = *reinterpret_cast<const zel::notice_journal*>(seg.journal);
    uint64_t from = 0;
    for (;;) {
        const zel::journal_view v = zel::journal_read(journal, from);
        if (v.lost)
            print_record_line(lost_record(v.lost), json);
        for (const zel::notice_entry& e : v.entries)
            print_record_line(notice_record(e), json);
        from = v.next;
        if (!follow) {
            // Refused entries are reported in the single pass only; a followed journal goes on to
            // the next read.
            if (v.refused)
                print_record_line(refused_record(v.refused), json);
            break;
        }
        // Checked after printing, so what this pass read is shown before the halt ends the
        // command.
        if (seg.header.state.load() != zel::segment_state::up)
            fail("the handset halted");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace

void add_notice_commands(CLI::App& app, context& ctx) {
    struct flags {
        bool follow = false, json = false;
    };
    // Shared with the callback, which runs after this function has returned.
    auto f = std::make_shared<flags>();
    CLI::App* n =
        app.add_subcommand("notices", "the kernel's journal of time notices, oldest first");
    n->add_flag("--follow,-f", f->follow, "keep printing new notices until interrupted");
    add_json_flag(*n, f->json);
    n->callback([&ctx, f] { print_notices(ctx, f->follow, f->json); });
}

} // namespace zeltime
