/*
 * Turns a story into fixed-width text in one pass: timeline_table takes a mark, counts the
 * neighbours that same() accepts after it, and appends one row for the whole run. Only neighbours
 * fold, so the order of the marks in the story decides what ends up in one row.
 */
#include "timeline_table.h"

#include "emu/plumbing/printable_text.h"
#include "emu/plumbing/utc_text.h"

#include <cstdio>

namespace zel::drive {

namespace {

std::string hex32(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", v);
    return buf;
}

std::string padded(std::string s, size_t width) {
    if (s.size() < width)
        s.append(width - s.size(), ' ');
    return s;
}

// Time, count and record may differ within a run. A mark with a jump never folds, not even into an
// equal one, so each jump keeps its own row.
bool same(const timeline_mark& a, const timeline_mark& b) {
    return a.lane == b.lane && a.kind == b.kind && a.label == b.label && !a.jump_ms && !b.jump_ms;
}

} // namespace

std::string timeline_table(const timeline_story& story) {
    std::string out =
        padded("handset time (UTC)", 26) + padded("count", 12) + padded("lane", 10) + "what\n";
    const auto& marks = story.marks;
    for (size_t i = 0; i < marks.size();) {
        // Starts at 1, so the outer loop always moves on: marks A A A B give n = 3, and i goes
        // from 0 to 3.
        size_t n = 1;
        while (i + n < marks.size() && same(marks[i], marks[i + n]))
            ++n;
        const timeline_mark& m = marks[i];
        std::string what =
            m.kind == "pair" || m.kind == "wrap" || m.lane == "network" || m.lane == "user"
                ? m.label + "  (" + m.record + ")"
                : m.record;
        if (n > 1) {
            const timeline_mark& last = marks[i + n - 1];
            what += " × " + std::to_string(n) + ", count → " + hex32(last.count) + " at " +
                    zel::utc_text(last.tod_ms);
        }
        out += padded(zel::utc_text(m.tod_ms), 26) + padded(hex32(m.count), 12) +
               padded(m.lane, 10) + zel::printable_text(what, 300) + "\n";
        i += n;
    }
    if (story.unplaced)
        out += "(" + std::to_string(story.unplaced) +
               " older log lines without the handset's time left out)\n";
    return out;
}

} // namespace zel::drive
