/*
 * Watches three counters in the handset's segment to tell how far the time service has got with a
 * delivered record. The caller reads the marks before the delivery; the wait then compares fresh
 * looks with them, first for the callbacks, then for the zone write, then for the sleep. A step
 * that does not come ends in a failure that names it, with the device manager's state where that
 * may explain the delay.
 */
#include "nitz_wait.h"

#include "emu/kernel/kernel_misc.h"
#include "emu/plumbing/printable_text.h"
#include "emu/plumbing/segment_map.h"
#include "emu/plumbing/thread_facts.h"
#include "emu/view/handset_status.h"
#include "handset_access.h"
#include "time_service.h"

#include <functional>
#include <thread>

namespace zel::drive {

namespace {

// The marks of the handset's segment, mapped for the length of one look.
nitz_marks marks_of(const zel::dir_handle& dir) {
    std::string why;
    zel::segment_mapping m = zel::segment_map(dir, &why);
    if (!m.segment)
        fail(why.empty() ? "no handset runs in " + zel::printable_text(dir.path()) : why,
             failure_kind::not_running);
    const zel::time_service_marks& k = zel::kernel_misc_of(*m.segment).marks;
    // The values are copied out before the unmapping, after which `k` refers to nothing. The three
    // loads are separate, so together they are no single instant of the handset.
    const nitz_marks out{k.zone_writes.load(std::memory_order_acquire),
                         k.radio_notices.load(std::memory_order_acquire),
                         k.sleeps.load(std::memory_order_acquire)};
    zel::segment_unmap(m);
    return out;
}

// Whether `reached` holds of the marks within the time left, looked at
// every millisecond.
bool within(const zel::dir_handle& dir, std::chrono::steady_clock::time_point until,
            const std::function<bool(const nitz_marks&)>& reached) {
    for (;;) {
        // Looked at before the clock is, so even a patience of 0 gets one look.
        if (reached(marks_of(dir)))
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// What may keep the device manager from the work: it is stopped, or gone.
std::string device_manager_state(const zel::dir_handle& dir) {
    const zel::handset_status st = zel::handset_status_read(dir);
    // Asked first, since the process number is of use only while there is a device manager.
    if (!st.device_manager)
        return "; the device manager has stopped: " + std::string(zel::kRebootHint);
    const zel::thread_facts f =
        zel::thread_facts_read(static_cast<uint32_t>(st.device_manager_pid));
    if (f.run == zel::thread_run::stopped)
        return "; its device manager (process " + std::to_string(st.device_manager_pid) +
               ") is stopped: `kill -CONT " + std::to_string(st.device_manager_pid) + "`";
    return "; its device manager (process " + std::to_string(st.device_manager_pid) +
           ") runs, but has not got to it";
}

std::string seconds_text(std::chrono::milliseconds ms) {
    return zel::tenths_text(ms.count());
}

} // namespace

nitz_marks nitz_marks_read(const zel::dir_handle& dir) {
    return marks_of(dir);
}

void nitz_await_applied(const zel::dir_handle& dir, const nitz_args& a, const nitz_marks& before,
                        int delivered, std::chrono::milliseconds patience) {
    // One deadline for both waits: if the first takes 300 ms of 1000, the second has about 700
    // left.
    const auto until = std::chrono::steady_clock::now() + patience;
    const std::string handset = "the handset in " + zel::printable_text(dir.path());
    // The unsigned difference holds across a wrap of the counter: from 4294967295 to 1 counts as
    // 2. With `delivered` 0 this ends at once and the zone check below fails, so callers need at
    // least one receiver.
    if (!within(dir, until, [&](const nitz_marks& m) {
            return m.radio_notices - before.radio_notices >= static_cast<uint32_t>(delivered);
        }))
        fail("the time service of " + handset + " has not taken the network time within " +
             seconds_text(patience) + device_manager_state(dir));
    // A new look is needed: marks_of loads zone_writes before radio_notices, so the look that
    // ended the wait may hold a zone count from before the last notice.
    if (marks_of(dir).zone_writes == before.zone_writes)
        fail("the time service of " + handset +
             " took the network time and applied none of it: NITZUpdateTime is 0 (`zeltime reg "
             "set 'HKCU\\ControlPanel\\Time' NITZUpdateTime 1`, then `zeltime event "
             "TimeRegistryUpdatedEvent`), or its time zone could not be written (see `zeltime "
             "log`)");
    // Without the time in the record there is no hand-over to the modem to wait for.
    if (a.time.empty())
        return;
    if (!within(dir, until, [&](const nitz_marks& m) { return m.sleeps != before.sleeps; }))
        fail("the time event thread of " + handset +
             " has not begun to hand the network time to the modem within " +
             seconds_text(patience) +
             " (on a manual clock an earlier hand-over may still sleep until the clock "
             "moves: `zeltime clock advance " +
             std::to_string(kUserTimeDelayTicks) + "`)" + device_manager_state(dir));
}

} // namespace zel::drive
