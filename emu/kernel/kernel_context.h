// What the kernel's handlers work on when a process calls into the kernel:
// the handset's segment, a way to its log and a way to its registry hive.
// The library's platform binding passes its own attachment
// (platform/linux/kernel_attached.h); zeltime passes the segment it mapped,
// and reaches the log and the hive through the directory handle it opened,
// acting as one more process of the handset.
//
// The emulated kernel (with the registry hive, libzel_kernel): the services
// it runs in the calling process, as a system call would.
//
//   kernel_context.h      what every handler is handed (this file)
//   kernel_lock.*         the kernel's own robust lock over its tables
//   event_namespace.h     named auto-reset events in the `events` region
//   event_table.cpp       create-or-open, release, a dead process's handles
//   event_wait.cpp        set, and wait for any of several
//   notice_journal.*      every IOCTL_TIME_NOTICE record, in arrival order
//   kernel_misc.h         the `kernel_misc` region: clock offset, time zone
//   platform_clock.*      the platform clock on the sleep clock's time line
//   time_zone.*           the time zone, kept in the hive and copied here
//   write_failures.*      the platform's writes that did not take, counted
//   civil_time.*          SYSTEMTIME and the platform's Gregorian calendar
#ifndef ZEL_EMU_KERNEL_KERNEL_CONTEXT_H
#define ZEL_EMU_KERNEL_KERNEL_CONTEXT_H

#include "emu/plumbing/handset_segment.h"
#include "emu/registry/registry_hive.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zel {

// Runs body(hive) on the handset's hive and returns its result; without a
// hive returns ERROR_FILE_NOT_FOUND (none yet) or the hive's error code and
// does not run body.
using hive_runner = std::function<uint32_t(const std::function<uint32_t(hive&)>&)>;

// Writes one line of the handset's log as `who` (handset_log.h).
// False, with why, when the line could not be written (a full disk).
using log_writer = std::function<bool(const char* who, const std::string& text, std::string& why)>;

struct kernel_context {
    handset_segment& seg;
    log_writer log_line;
    hive_runner with_hive;
    bool booted;     // seg is a booted handset's (not a process's private one)
    std::string dir; // the handset's directory, for messages

    // One line of the handset's log, for a handler that has nothing to do
    // when it is lost.
    void log(const char* who, const std::string& text) const {
        std::string ignored;
        log_line(who, text, ignored);
    }
};

} // namespace zel

#endif
