/*
 * Logs a write that failed, then keeps its text and a running count in the shared segment, where
 * both are changed and read under one lock so that they belong together. A separate helper turns
 * hive error codes into words for such a text.
 */
#include "write_failures.h"

#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/handset_log.h"
#include "kernel_misc.h"

#include <algorithm>
#include <cstring>

namespace zel {

void kernel_write_failed(const kernel_context& ctx, const char* who, const std::string& text) {
    ctx.log(who, text);
    if (!ctx.booted)
        return;
    write_failure_state& record = kernel_misc_of(ctx.seg).failures;
    kernel_lock_held held(record.lock);
    // A text over 511 bytes is cut, leaving room for the closing zero.
    const size_t n = std::min(text.size(), sizeof record.last - 1);
    std::memcpy(record.last, text.data(), n);
    record.last[n] = '\0';
    record.count.fetch_add(1);
}

write_failures kernel_write_failures(handset_segment& seg) {
    write_failure_state& record = kernel_misc_of(seg).failures;
    kernel_lock_held held(record.lock);
    record.last[sizeof record.last - 1] = '\0'; // whatever a dead writer left
    // The text is copied into the result before the lock is released.
    return {record.count.load(), record.last};
}

std::string hive_code_text(const std::string& dir, uint32_t code) {
    const std::string file = handset_path(dir, kHiveFile);
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
        return "no registry hive in " + dir;
    case ERROR_ACCESS_DENIED:
        return "registry hive " + file + " is not trusted";
    case ERROR_BADDB:
        return "registry hive " + file + " is corrupt or not a hive";
    }
    return "registry hive " + file + " cannot be read or written (error " + std::to_string(code) +
           ")";
}

} // namespace zel
