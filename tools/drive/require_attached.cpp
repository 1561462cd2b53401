/*
 * Checks in two stages that this process can use the handset: first that it runs, then how the
 * time service library loaded here stands with it. Whatever is not attached ends in a failure.
 */
#include "handset_access.h"

#include "emu/plumbing/attach_state.h"
#include "emu/plumbing/printable_text.h"

namespace zel::drive {

void require_attached(const zel::dir_handle& dir) {
    require_running(dir);
    const zel::attach_report a = zel::attach_state_now(dir);
    switch (a.state) {
    case zel::attach_state::attached:
        return;
    case zel::attach_state::gone:
        fail(zel::printable_text(a.why));
    case zel::attach_state::not_attached:
        fail("the handset in " + zel::printable_text(dir.path()) +
             " runs, but the time service in this process could not attach to it: " +
             zel::printable_text(a.why));
    // Leaves the switch for the general message below, as this state's own reason is not used.
    case zel::attach_state::not_loaded:
        break;
    }
    fail("the time service library has not attached in this process");
}

} // namespace zel::drive
