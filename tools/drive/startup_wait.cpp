/*
 * Puts into words what a caller is waiting for, from the start-up phase and the interrupt lock's
 * holder. library_wait_text takes both from the mapped segment and picks one: a pending handshake
 * goes before the lock, otherwise the holder is named with its way out.
 */
#include "startup_wait.h"

#include "emu/plumbing/segment_map.h"
#include "failure.h"
#include "segment_reads.h"

namespace zel::drive {

startup_wait startup_wait_text(const zel::startup_phase& p) {
    switch (p.step) {
    case zel::startup_step::none:
    case zel::startup_step::done:
        return {};
    case zel::startup_step::handshake:
        // Only the handshake goes on to the longer text with advice; other unfinished steps are
        // just named.
        break;
    default:
        return {std::string("waiting for the driver's start-up: ") + zel::startup_step_name(p.step),
                {}};
    }
    // Without a known waiting time there is no length to state, so no advice is given either.
    if (!p.waited_known)
        return {"waiting for the driver's start-up to begin its handshake with the modem", {}};
    // With no holder known the advice starts at "every time query".
    std::string advice =
        (p.lock_holder.empty() ? std::string()
                               : "the interrupt lock is held by " + p.lock_holder + "; ") +
        "every time query waits with it; end it with `zeltime halt`";
    if (p.manual_clock)
        advice += ", or on this manual clock `zeltime clock advance " +
                  std::to_string(zel::handshake_ticks_left(p)) + "`";
    return {"waiting for the modem's handshake: " + zel::handshake_wait_text(p), advice};
}

std::string lock_holder_way_out(const zel::lock_holder& h) {
    switch (h.run) {
    case zel::holder_run::stopped:
        return "; it goes on once continued (kill -CONT " + std::to_string(h.pid) + ")";
    case zel::holder_run::dead:
        return "; it died holding it, and the next taker takes the lock over";
    default:
        return h.in_handshake ? "; the start-up waits for the modem (`zeltime halt` ends it)" : "";
    }
}

std::string library_wait_text(const std::string& dir) {
    std::string why;
    zel::segment_mapping m = zel::segment_map(dir, &why);
    if (!m.segment)
        return why;
    const zel::startup_phase phase = zel::startup_phase_read(*m.segment);
    const zel::lock_holder h = zel::lock_holder_read(*m.segment);
    // Both readings were taken as values, so the segment can go before the text is made.
    zel::segment_unmap(m);
    // Goes first because its text already names the lock's holder.
    if (phase.step == zel::startup_step::handshake)
        return startup_wait_text(phase).line();
    // Thread 0 means that nobody holds the lock.
    if (h.tid == 0)
        return {};
    return "the interrupt lock is held by " + zel::lock_holder_text(h) + lock_holder_way_out(h) +
           " (start-up: " + zel::startup_step_name(phase.step) + ")";
}

} // namespace zel::drive
