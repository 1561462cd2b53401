#include "count_set_note.h"

#include "emu/plumbing/handset_segment.h"

#include <cstdio>

namespace zel::drive {

std::string count_set_note(uint32_t from, uint32_t to) {
    const uint32_t down = from - to; // modulo 2^32
    if (down == 0 || down >= 0x80000000u)
        return {};
    const uint32_t forward = 0u - down; // 2^32 - d
    char hours[32];
    std::snprintf(hours, sizeof hours, "%.1f h", double(forward) / zel::kTickRate / 3600);
    return "the count went down by " + std::to_string(down) +
           " ticks, which the time service reads as " + std::to_string(forward) + " ticks (" +
           hours + ") run: its time of day jumps that far ahead; to start at " +
           std::to_string(to) + " with time kept whole, boot with `zeltime boot --count " +
           std::to_string(to) + "`";
}

} // namespace zel::drive
