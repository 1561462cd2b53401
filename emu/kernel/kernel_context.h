// What the kernel's handlers work on when a process calls into the kernel:
// the handset's segment, a way to its log and a way to its registry hive.
// The library's platform binding passes its own attachment
// (platform/linux/kernel_attached.h); zeltime passes the segment it mapped,
// and reaches the log and the hive through the directory handle it opened,
// acting as one more process of the handset.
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
using log_writer = std::function<void(const char* who, const std::string& text)>;

struct kernel_context {
    handset_segment& seg;
    log_writer log;
    hive_runner with_hive;
    bool booted; // seg is a booted handset's (not a process's private one)
};

} // namespace zel

#endif
