/*
 * Reads the whole log into entries, each a stamped line with its continuation lines, so that
 * filters keep or drop them together. A chosen boot first narrows the range of entries; writer and
 * time filters then test each entry's head, and the surviving lines pass through a queue that
 * holds only the latest ones.
 */
#include "log_select.h"

#include "failure.h"
#include "log_line.h"

#include <algorithm>
#include <deque>
#include <tuple>

namespace zel::drive {

namespace {

// A stamped line and the lines without a stamp that follow it.
struct entry {
    std::vector<std::string> lines;
    log_line head;
    bool stamped = false;
};

std::vector<entry> entries_of(std::istream& in) {
    std::vector<entry> all;
    for (std::string line; std::getline(in, line);) {
        entry e;
        if (log_line_parse(line, e.head))
            e.stamped = true;
        else if (!all.empty()) {
            all.back().lines.push_back(std::move(line));
            continue;
        }
        e.lines.push_back(std::move(line));
        // Unstamped lines at the very start have no entry to join, so the first of them opens one
        // with stamped left false and the rest follow it.
        all.push_back(std::move(e));
    }
    return all;
}

// The entries [first, end) of the boot `boot` names.
std::pair<size_t, size_t> boot_range(const std::vector<entry>& all, long boot) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].stamped && log_line_is_boot(all[i].head))
            starts.push_back(i);
    const long n = static_cast<long>(starts.size());
    // With three boots, 1 gives index 0, 0 gives 2 and -2 gives 0, while 4 and -3 fall outside and
    // are refused. An empty log refuses every number.
    const long k = boot > 0 ? boot - 1 : n - 1 + boot;
    if (k < 0 || k >= n)
        fail("no boot " + std::to_string(boot) + " in the log: it holds " + std::to_string(n) +
                 (n == 1 ? " boot" : " boots") + " (0 the latest, -1 the one before, 1 the first)",
             failure_kind::argument);
    const size_t first = starts[static_cast<size_t>(k)];
    // A boot ends where the next marker begins, the last one at the end of the log. Entries before
    // the first marker belong to no boot.
    const size_t end = k + 1 < n ? starts[static_cast<size_t>(k + 1)] : all.size();
    return {first, end};
}

bool picked(const entry& e, const log_selection& s) {
    if (!e.stamped) // lines before the first stamp: of no moment and no one
        return s.since.empty() && s.until.empty() && s.sources.empty();
    if (!s.since.empty() && e.head.host < s.since)
        return false;
    if (!s.until.empty() && e.head.host > s.until)
        return false;
    return s.sources.empty() ||
           std::find(s.sources.begin(), s.sources.end(), e.head.who) != s.sources.end();
}

} // namespace

std::vector<std::string> log_select(std::istream& in, const log_selection& s) {
    std::vector<entry> all = entries_of(in);
    size_t first = 0, end = all.size();
    if (s.boot)
        std::tie(first, end) = boot_range(all, *s.boot);
    std::deque<std::string> kept; // the last N lines, counted as lines
    // A limit of 0 must skip the loop: the empty queue would already equal the limit and pop_front
    // would have nothing to remove.
    for (size_t i = first; i < end && s.last > 0; ++i) {
        if (!picked(all[i], s))
            continue;
        for (std::string& line : all[i].lines) {
            // The limit can cut through an entry, leaving continuation lines whose stamped line
            // was dropped.
            if (kept.size() == s.last)
                kept.pop_front();
            kept.push_back(std::move(line));
        }
    }
    std::vector<std::string> out(std::make_move_iterator(kept.begin()),
                                 std::make_move_iterator(kept.end()));
    return out;
}

} // namespace zel::drive
