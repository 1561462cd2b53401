#include "time_service.h"

#include "emu/kernel/write_failures.h"
#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/printable_text.h"
#include "emu/plumbing/segment_map.h"
#include "handset_access.h"

namespace zel::drive {

namespace {

// The time event thread's sleep before it reads the platform clock, and
// that sleep on the 32,768 Hz clock, rounded up as the sleep rounds it.
constexpr uint32_t kUserTimeDelayMs = 50;
constexpr uint32_t kUserTimeDelayTicks = (kUserTimeDelayMs * zel::kTickRate + 999) / 1000;

zel::write_failures failures_of(const std::string& dir) {
    std::string why;
    zel::segment_mapping m = zel::segment_map(dir, &why);
    if (!m.segment)
        fail(why);
    zel::write_failures f = zel::kernel_write_failures(*m.segment);
    zel::segment_unmap(m);
    return f;
}

} // namespace

uint32_t failed_writes_mark(const std::string& dir) {
    return failures_of(dir).count;
}

void require_no_failed_write_since(const std::string& dir, uint32_t mark, const std::string& done) {
    const zel::write_failures now = failures_of(dir);
    if (now.count == mark)
        return;
    const uint32_t more = now.count - mark - 1;
    fail(
        done + ", but a write of the handset failed: " + now.last +
        (more ? " (and " + std::to_string(more) + " more: see the handset's log)" : std::string()));
}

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

std::string user_time_handover_text(const zel::handset_status& st) {
    std::string t =
        "the time event thread hands the platform clock's time to the modem after its " +
        std::to_string(kUserTimeDelayMs) + " ms sleep";
    if (st.manual_clock)
        t +=
            "; on this manual clock that sleep ends when the clock moves: `zeltime clock advance " +
            std::to_string(kUserTimeDelayTicks) + "`";
    return t;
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
