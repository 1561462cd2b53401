// Waiting until the time service has applied a network time notification,
// so that what follows it (a manual clock moved for the time event thread's
// 50 ms sleep, say) cannot come too early: the radio layer hands the record
// to the time service on a thread of the device manager, which a loaded
// machine, or a stopped device manager, may keep from running for a while.
#ifndef ZEL_TOOLS_DRIVE_NITZ_WAIT_H
#define ZEL_TOOLS_DRIVE_NITZ_WAIT_H

#include "failure.h"
#include "nitz_request.h"

#include <chrono>
#include <string>

namespace zel::drive {

// The handset's marks of the time service's work (kernel_misc.h), taken
// before a delivery.
struct nitz_marks {
    uint32_t zone_writes = 0, radio_notices = 0, sleeps = 0;
};
nitz_marks nitz_marks_read(const zel::dir_handle& dir);

// Waits, for at most `patience`, until the `delivered` records sent since
// `before` have been applied: the time service's callback has returned
// from each, it wrote the time zone (it writes none while NITZUpdateTime is
// 0), and, when the record held the time, the time event thread has begun
// the sleep after which it hands the time to the modem. Fails (refused)
// saying which step did not happen, and why it may not have.
void nitz_await_applied(const zel::dir_handle& dir, const nitz_args& a, const nitz_marks& before,
                        int delivered, std::chrono::milliseconds patience);

} // namespace zel::drive

#endif
