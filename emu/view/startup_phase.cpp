/*
 * Works out the start-up step from marks left in the segment: the device manager's phase decides
 * none and done, and between them the journal and then the modem state are consulted. Only the
 * handshake step carries more, namely the lock's holder and the ticks waited.
 */
#include "startup_phase.h"

#include "emu/plumbing/modem_shared.h"
#include "lock_holder.h"
#include "notice_journal_view.h"

namespace zel {

namespace {

bool settings_notice_sent(handset_segment& seg) {
    const auto& journal = *reinterpret_cast<const notice_journal*>(seg.journal);
    for (const notice_entry& e : journal_read(journal, 0).entries)
        if (notice_kind_of(e) == notice_kind::settings)
            return true;
    return false;
}

std::string duration_text(uint32_t secs) {
    if (secs < 60)
        return std::to_string(secs) + " s";
    return std::to_string(secs / 60) + " min " + std::to_string(secs % 60) + " s";
}

} // namespace

startup_phase startup_phase_read(handset_segment& seg) {
    startup_phase p;
    p.manual_clock = seg.clock.mode.load() == clock_mode::manual;
    switch (seg.header.devmgr.phase.load()) {
    case devmgr_phase::none:
        return p;
    case devmgr_phase::up:
        p.step = startup_step::done;
        return p;
    case devmgr_phase::loading:
        break;
    }
    // Looked at in the reverse of the order in which they happen, so that a
    // step that ends between two looks is never reported as not begun.
    if (settings_notice_sent(seg)) {
        p.step = startup_step::tasks;
        return p;
    }
    const modem_shared& modem = modem_of(seg);
    if (modem.state[0].load() & kSmsmAppsSyncDone) {
        p.step = startup_step::settings;
        return p;
    }
    p.step = startup_step::handshake;
    if (const zel::lock_holder h = lock_holder_read(seg); h.tid)
        p.lock_holder = lock_holder_text(h);
    // Until the modem has noted the sync word there is no starting count, so waited_known stays
    // false.
    if (modem.sync_seen_at.load() != 0) {
        p.waited_known = true;
        // Unsigned, so it holds across a wrap: seen at 0xFFFFFFF0 and now at 0x10 gives 32 ticks.
        p.ticks_waited = seg.clock.count() - modem.sync_seen_count.load();
    }
    return p;
}

const char* startup_step_name(startup_step step) {
    switch (step) {
    case startup_step::none:
        return "none";
    case startup_step::handshake:
        return "handshake";
    case startup_step::settings:
        return "settings";
    case startup_step::tasks:
        return "tasks";
    case startup_step::done:
        return "done";
    }
    return "none";
}

std::string handshake_wait_text(const startup_phase& phase) {
    // The wait is rounded down, so 409600 ticks (12.5 s) read "12 s"; the limit is rounded to the
    // nearest second by adding half of one.
    return duration_text(phase.ticks_waited / kTickRate) + " of at most " +
           duration_text((kHandshakeTimeoutTicks + kTickRate / 2) / kTickRate);
}

uint32_t handshake_ticks_left(const startup_phase& phase) {
    // Past the limit the subtraction would wrap to a huge advance, so it stops at 0.
    return phase.ticks_waited >= kHandshakeTimeoutTicks
               ? 0
               : kHandshakeTimeoutTicks - phase.ticks_waited;
}

} // namespace zel
