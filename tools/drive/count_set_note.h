// What setting the sleep clock's count does to the time service. The
// service measures time by the 32-bit count: a count set down by d ticks
// reads, to it, as 2^32 - d ticks run, so its time of day jumps about
// 36 hours ahead. Booting with the count wanted keeps time whole.
#ifndef ZEL_TOOLS_DRIVE_COUNT_SET_NOTE_H
#define ZEL_TOOLS_DRIVE_COUNT_SET_NOTE_H

#include <cstdint>
#include <string>

namespace zel::drive {

// One line on what a set of the count from `from` to `to` does to the time
// of day, and the boot that reaches `to` without it; empty unless the count
// moves down, modulo 2^32 (by less than 2^31: 0 to 0xFFFFFF00 is 256 down).
std::string count_set_note(uint32_t from, uint32_t to);

} // namespace zel::drive

#endif
