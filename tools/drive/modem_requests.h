// The board's emulated modem driven from outside: its offset and its state
// entries, with the arguments checked before the board checks them again,
// against the same bounds (emu/plumbing/input_bounds.h).
#ifndef ZEL_TOOLS_DRIVE_MODEM_REQUESTS_H
#define ZEL_TOOLS_DRIVE_MODEM_REQUESTS_H

#include "emu/plumbing/handset_dir_handle.h"
#include "failure.h"

#include <cstdint>
#include <string>

namespace zel::drive {

// Sets the modem's offset from boot UTC to `ms` (signed, at most 10^13
// either way), which sends the new pair; the board's answer "TICK STAMP".
std::string modem_offset_set(const zel::dir_handle& dir, const std::string& ms);

// A state entry's number, 0 to 7; fails (argument) for any other.
uint32_t modem_state_entry(const std::string& entry);

// Sets (`op` "set") or clears ("clear") bits of a state entry; the board's
// answer, the word it then holds as 0x-hex. Fails (argument) for another op.
std::string modem_state_change(const zel::dir_handle& dir, const std::string& op,
                               const std::string& entry, const std::string& bits);

} // namespace zel::drive

#endif
