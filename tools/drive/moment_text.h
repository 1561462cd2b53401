// Moments as a person gives them, the one reader of every date zeltime and
// the Python package take: RFC 3339 ("2026-12-23T11:49:37.734Z",
// "2026-12-23T12:49:37+01:00"), the form every command prints, or
// "YYYY-MM-DD HH:MM:SS", which is universal time. Picking lines of the
// handset's log also takes a date alone (its midnight, UTC), "now",
// "today", "yesterday" and a time back from now ("90 s ago", "5 min ago",
// "1 hour ago", "2 days ago").
#ifndef ZEL_TOOLS_DRIVE_MOMENT_TEXT_H
#define ZEL_TOOLS_DRIVE_MOMENT_TEXT_H

#include <cstdint>
#include <string>

namespace zel::drive {

// A date and time of either form as milliseconds since 1970-01-01
// 00:00:00 UTC (the host's count, leap seconds not counted); digits past
// the milliseconds are cut. False, with a one-line reason naming the forms
// in `why`, for text of neither form or a date that does not exist.
bool read_moment(const std::string& text, int64_t& unix_ms, std::string& why);

// A moment of the log's forms, the relative ones counted back from
// `now_ms`. Fails (argument) for text of none of them.
int64_t parse_moment(const std::string& text, int64_t now_ms);
// The same, from the host's clock now.
int64_t parse_moment(const std::string& text);

} // namespace zel::drive

#endif
