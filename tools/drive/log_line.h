// One line of the handset's log taken apart (emu/plumbing/handset_log.h):
// "HOST who: text", and after its last tab the handset's moment when it was
// written while a handset was up. Lines of an older log have no moment.
#ifndef ZEL_TOOLS_DRIVE_LOG_LINE_H
#define ZEL_TOOLS_DRIVE_LOG_LINE_H

#include "emu/plumbing/handset_moment.h"

#include <optional>
#include <string>

namespace zel::drive {

struct log_line {
    std::string host; // the host's stamp, "2026-12-23T11:49:37.734Z"
    std::string who;  // board, modem, devmgr, kernel, ...
    std::string text;
    std::optional<zel::handset_moment> handset;
};

// Whether the line begins with a host stamp, as every line the log writes
// does; a line without one goes with the line before it.
bool log_line_stamped(const std::string& raw);
// The parts of a stamped line; false for a line without a stamp. A line
// without "who: " is all text, of no one.
bool log_line_parse(const std::string& raw, log_line& out);

// Where a boot began: the marker line the board writes first.
bool log_line_is_boot(const log_line& line);

} // namespace zel::drive

#endif
