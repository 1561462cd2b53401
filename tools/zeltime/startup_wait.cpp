/*
 * Puts a start-up phase into words: nothing for none and done, a plain status for the other steps,
 * and advice only in a handshake whose wait is known.
 */
#include "startup_wait.h"

namespace zeltime {

startup_wait startup_wait_text(const zel::startup_phase& p) {
    switch (p.step) {
    case zel::startup_step::none:
    case zel::startup_step::done:
        return {};
    case zel::startup_step::handshake:
        break;
    default:
        return {std::string("waiting for the driver's start-up: ") + zel::startup_step_name(p.step),
                {}};
    }
    if (!p.waited_known)
        return {"waiting for the driver's start-up to begin its handshake with the modem", {}};
    std::string advice =
        (p.lock_holder.empty() ? std::string()
                               : "the interrupt lock is held by " + p.lock_holder + "; ") +
        "every time query waits with it; end it with `zeltime halt`";
    // If handshake_ticks_left gives 100, the advice ends with `zeltime clock advance 100`; on a
    // live clock this way out is left off.
    if (p.manual_clock)
        advice += ", or on this manual clock `zeltime clock advance " +
                  std::to_string(zel::handshake_ticks_left(p)) + "`";
    return {"waiting for the modem's handshake: " + zel::handshake_wait_text(p), advice};
}

} // namespace zeltime
