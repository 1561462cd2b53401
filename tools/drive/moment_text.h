// Moments as a person gives them to pick lines of the handset's log:
// RFC 3339 ("2026-12-23T11:49:37.734Z", "2026-12-23T12:49:37+01:00") or
// "YYYY-MM-DD HH:MM:SS", which is universal time.
#ifndef ZEL_TOOLS_DRIVE_MOMENT_TEXT_H
#define ZEL_TOOLS_DRIVE_MOMENT_TEXT_H

#include <cstdint>
#include <string>

namespace zel::drive {

// The moment as milliseconds since 1970-01-01 00:00:00 UTC (the host's
// count, leap seconds not counted); digits past the milliseconds are cut.
// Fails (argument) for text of neither form or a date that does not exist.
int64_t parse_moment(const std::string& text);

} // namespace zel::drive

#endif
