// A run of a handset as marks on its own time axis: every log line that
// carries the handset's moment and every entry of the notice journal, each
// put in the lane of what it tells (the sleep clock, base pairs, re-bases
// and bases requests, the modem, network time, the user's time, settings,
// the start-up, interrupt-lock holds). `zeltime timeline` draws it as a page
// (timeline_page.h) or prints it as a table (timeline_table.h).
#ifndef ZEL_TOOLS_DRIVE_TIMELINE_STORY_H
#define ZEL_TOOLS_DRIVE_TIMELINE_STORY_H

#include "emu/kernel/notice_journal.h"
#include "emu/plumbing/handset_dir_handle.h"

#include <cstdint>
#include <istream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zel::drive {

struct timeline_mark {
    std::string lane;   // clock, bases, rebase, modem, network, user, settings, startup, lock
    std::string kind;   // what in the lane: set, advance, wrap, pair, request, nitz, ...
    int64_t tod_ms;     // the handset's time of day, ms since 1970-01-01 UTC
    uint32_t count;     // the sleep clock's count then
    std::string host;   // the host's stamp of the record
    std::string label;  // a few words: "+3600000 ms", "UTC+01:00, daylight"
    std::string record; // the record whole, as the log or the journal holds it
    // A base pair's jump of the time of day at its arrival, signed, in ms:
    // the new pair's time at the count then, less the previous pair's.
    std::optional<int64_t> jump_ms;
};

struct timeline_story {
    std::vector<timeline_mark> marks; // by handset time, records of one moment in their order
    // The sleep clock's count along the axis: (time of day, count) of each
    // record, for the count's line.
    std::vector<std::pair<int64_t, uint32_t>> counts;
    size_t unplaced = 0; // log lines without the handset's moment (an older log)
};

// Which part of the run, on the handset's time axis, both ends included.
struct timeline_range {
    int64_t since_ms = std::numeric_limits<int64_t>::min();
    int64_t until_ms = std::numeric_limits<int64_t>::max();
};

// The story of the log text in `log` and the journal's entries.
timeline_story timeline_of(std::istream& log, const std::vector<zel::notice_entry>& journal,
                           const timeline_range& range);
// The story of the handset in `dir`: its log, and its journal while it
// runs (a halted handset's journal went with its segment). Fails
// (refused) when the directory holds no log.
timeline_story timeline_read(const zel::dir_handle& dir, const timeline_range& range);

} // namespace zel::drive

#endif
