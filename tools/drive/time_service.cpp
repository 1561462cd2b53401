#include "time_service.h"

#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/printable_text.h"
#include "handset_access.h"

namespace zel::drive {

static_assert(kUserTimeDelayTicks == (kUserTimeDelayMs * zel::kTickRate + 999) / 1000);

zel::handset_status require_time_service(const std::string& dir, const std::string& nothing_does) {
    require_running(dir);
    zel::handset_status st = zel::handset_status_read(dir);
    switch (st.startup.step) {
    case zel::startup_step::none:
        return st;
    case zel::startup_step::handshake:
    case zel::startup_step::settings:
        if (st.device_manager)
            fail("the time service of the handset in " + zel::printable_text(dir) +
                 " is still starting (" + zel::startup_step_name(st.startup.step) +
                 "), and nothing " + nothing_does +
                 " until its time event thread runs; see `zeltime status`");
        break;
    case zel::startup_step::tasks:
    case zel::startup_step::done:
        break;
    }
    if (!st.device_manager)
        fail("the device manager of the handset in " + zel::printable_text(dir) +
             " has stopped, and the time service with it, so nothing " + nothing_does + ": " +
             zel::kRebootHint);
    return st;
}

std::string user_time_handover_text(const zel::handset_status& st,
                                    const std::string& handset_words) {
    std::string t =
        "the time event thread hands the platform clock's time to the modem after its " +
        std::to_string(kUserTimeDelayMs) + " ms sleep";
    if (st.manual_clock)
        t += "; on this manual clock that sleep ends when the clock moves: `zeltime " +
             handset_words + "clock advance " + std::to_string(kUserTimeDelayTicks) + "`";
    return t;
}

std::string event_unheld_text(const std::string& name) {
    return "no process of the handset has '" + zel::printable_text(name) +
           "' open; the signal ended with it";
}

std::string user_time_unheld_text() {
    return "nothing waits for TimeAtomSetUserTimeEvent (a board-only handset has no time "
           "service): the modem keeps its time";
}

std::string nitz_unregistered_text(const std::string& dir, const zel::handset_status& st) {
    const std::string why = "no radio interface layer has registered with the handset in " +
                            zel::printable_text(dir) + ", so the network time went nowhere";
    if (st.startup.step == zel::startup_step::none)
        return why + " (a board-only handset loads no ril.dll): `zeltime halt`, then "
                     "`zeltime boot` without --board-only";
    return why + " (is ril.dll in " + zel::printable_text(zel::handset_path(dir, zel::kLibDir)) +
           "? the registration also ends at the driver's first TMS_Close): " + zel::kRebootHint;
}

} // namespace zel::drive
