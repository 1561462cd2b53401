// The writes of the handset's platform that did not take: the time zone,
// the daylight state, a registry flush, the platform clock's note. Each is
// said in the handset's log ("kernel: time zone not stored: WHY") and
// counted in the segment with the last one's words, so that a command
// that waits for the effect of what it handed over (set-time) can tell
// that a write failed meanwhile, in whichever process of the handset it
// was made, even where the log itself can no longer be written.
//
// Lock: the record's own kernel lock, taken for a copy; never with the
// zone's lock or the hive's write transaction held.
#ifndef ZEL_EMU_KERNEL_WRITE_FAILURES_H
#define ZEL_EMU_KERNEL_WRITE_FAILURES_H

#include "kernel_context.h"

#include <cstdint>
#include <string>

namespace zel {

// Logs `text` ("time zone not stored: WHY") as `who` and counts it.
void kernel_write_failed(const kernel_context& ctx, const char* who, const std::string& text);

struct write_failures {
    uint32_t count = 0; // since boot; wraps
    std::string last;   // "time zone not stored: ...", empty when none
};
write_failures kernel_write_failures(handset_segment& seg);

// What a registry error code says of the hive of `dir`, for a failure
// whose hive gave no words of its own (it could not be opened).
std::string hive_code_text(const std::string& dir, uint32_t code);

} // namespace zel

#endif
