/*
 * Decides whether the handset's time service can act on a request, and words the outcome when it
 * cannot or when nobody took the signal. The checks fail with a message built from the start-up
 * step and the device manager's presence; the text functions only return strings for the caller to
 * show. For write failures the caller takes a mark before its action and compares against it
 * afterwards.
 */
#include "time_service.h"

#include "emu/kernel/write_failures.h"
#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/handset_segment.h"
#include "emu/plumbing/printable_text.h"
#include "emu/plumbing/segment_map.h"
#include "handset_access.h"

namespace zel::drive {

uint32_t failed_writes_mark(zel::handset_segment& seg) {
    return zel::kernel_write_failures(seg).count;
}

void require_no_failed_write_since(zel::handset_segment& seg, uint32_t mark,
                                   const std::string& done) {
    const zel::write_failures now = zel::kernel_write_failures(seg);
    if (now.count == mark)
        return;
    // The last failure is quoted, so it is taken off the count: a mark of 3 and a count of 6 give
    // "and 2 more". The return above keeps this from going below 0.
    const uint32_t more = now.count - mark - 1;
    fail(
        done + ", but a write of the handset failed: " + now.last +
        (more ? " (and " + std::to_string(more) + " more: see the handset's log)" : std::string()));
}

zel::handset_status require_time_service(const zel::dir_handle& dir,
                                         const std::string& nothing_does) {
    // Comes first, so that a handset that does not run is reported as that and not as a stopped
    // device manager.
    require_running(dir);
    zel::handset_status st = zel::handset_status_read(dir);
    time_service_check(st, nothing_does);
    return st;
}

// Works from the given status alone and reads nothing afresh, so the answer is as old as that
// status.
void time_service_check(const zel::handset_status& st, const std::string& nothing_does) {
    const std::string& dir = st.dir;
    switch (st.startup.step) {
    // A board-only handset has no time service to wait for, and passes even without a device
    // manager.
    case zel::startup_step::none:
        return;
    case zel::startup_step::handshake:
    case zel::startup_step::settings:
        // "Still starting" holds only while the device manager lives; without it the start-up will
        // not go on, so the check below reports it as stopped.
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
    // Reached from each step but `none`, so a device manager that stops after a finished start-up
    // is caught too.
    if (!st.device_manager)
        fail("the device manager of the handset in " + zel::printable_text(dir) +
             " has stopped, and the time service with it, so nothing " + nothing_does + ": " +
             zel::kRebootHint);
}

std::string user_time_handover_text(const zel::handset_status& st,
                                    const std::string& handset_words) {
    std::string t =
        "the time event thread hands the platform clock's time to the modem after its " +
        std::to_string(kUserTimeDelayMs) + " ms sleep";
    // The sleep's length on the clock, rounded up as the sleep rounds it.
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
    return "nothing waits for " TIME_EVENT_NAME_SET_USER_TIME " (a board-only handset has no time "
           "service): the modem keeps its time";
}

std::string nitz_unregistered_text(const zel::handset_status& st) {
    const std::string& dir = st.dir;
    const std::string why = "no radio interface layer has registered with the handset in " +
                            zel::printable_text(dir) + ", so the network time went nowhere";
    // The step tells the two cases apart: with `none` a full boot is the remedy, otherwise ril.dll
    // may be absent or its registration over.
    if (st.startup.step == zel::startup_step::none)
        return why + " (a board-only handset loads no ril.dll): `zeltime halt`, then "
                     "`zeltime boot` without --board-only";
    return why + " (is ril.dll in " + zel::printable_text(zel::handset_path(dir, zel::kLibDir)) +
           "? the registration also ends at the driver's first TMS_Close): " + zel::kRebootHint;
}

} // namespace zel::drive
