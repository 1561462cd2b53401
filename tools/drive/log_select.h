// Picking lines of the handset's log, as `zeltime log` does: those of one
// boot, from a moment on and up to another, of some writers, and the last N
// of them. Every line of the log begins with its RFC 3339 stamp in UTC
// (handset_log.h), all of one width, so comparing the text of two stamps
// compares their moments.
#ifndef ZEL_TOOLS_DRIVE_LOG_SELECT_H
#define ZEL_TOOLS_DRIVE_LOG_SELECT_H

#include <cstddef>
#include <istream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zel::drive {

struct log_selection {
    std::string since; // a stamp as the log writes it (utc_text.h); empty: from the first line
    std::string until; // lines stamped at this moment or before; empty: to the last line
    // The writers whose lines are kept ("board", "modem", ...); empty: all.
    std::vector<std::string> sources;
    // The boot whose lines are kept, counted by its marker line: 0 the
    // latest, -1 the one before, ...; 1 the first in the log, 2 the next.
    // None: every boot.
    std::optional<long> boot;
    size_t last = std::numeric_limits<size_t>::max(); // at most this many, the latest
};

// The lines `s` picks from the log text in `in`, oldest first, read to its
// end. A line without a stamp goes with the line before it. Fails
// (argument) for a boot the log does not hold.
std::vector<std::string> log_select(std::istream& in, const log_selection& s);

} // namespace zel::drive

#endif
