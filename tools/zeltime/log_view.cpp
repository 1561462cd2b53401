/*
 * Turns stored log lines into what is shown, either as text or as a record. Text output goes
 * through the lines in order, optionally putting the handset's stamps first and folding a run of
 * identical clock advances into one line; a record is made from a single line and never folded. A
 * line that does not parse is kept as plain text in both forms, so nothing is dropped.
 */
#include "log_view.h"

#include "emu/plumbing/handset_segment.h"
#include "emu/plumbing/utc_text.h"
#include "tools/drive/log_line.h"

#include <cstdio>

namespace zeltime {

namespace {

using zel::drive::log_line;

std::string hex32(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", v);
    return buf;
}

// The stamps of a line: the host's alone, or the handset's first.
std::string head_of(const log_line& l, const log_view_options& o) {
    if (!o.handset_first)
        return l.host;
    // Blanks stand in for the missing stamps so that the host column lines up: 24 for the time of
    // day and 10 for the count, which hex32 prints as "0x" and eight digits.
    if (!l.handset)
        return std::string(24, ' ') + "  " + std::string(10, ' ') + "  " + l.host;
    return zel::utc_text(l.handset->tod_ms) + "  " + hex32(l.handset->count) + "  " + l.host;
}

std::string body_of(const log_line& l) {
    return l.who.empty() ? l.text : l.who + ": " + l.text;
}

// The 14 is the length of "clock advance " with its final space; folded_text cuts the tick count
// off at the same place, so the two must change together.
bool is_advance(const log_line& l) {
    return l.who == "board" && l.text.compare(0, 14, "clock advance ") == 0;
}

// "1966080 ticks (60000 ms)": how long one advance of the run is.
std::string ticks_text(const std::string& ticks) {
    char* end = nullptr;
    const unsigned long long t = std::strtoull(ticks.c_str(), &end, 10);
    // Text that is empty or not a number to its end is returned without a duration.
    if (ticks.empty() || *end)
        return ticks;
    char buf[64];
    // Whole milliseconds are printed without a fraction, others with one decimal: at 32768 ticks a
    // second, 32768 ticks give 1000 ms and 100 ticks give 3.1 ms.
    if (t * 1000 % zel::kTickRate == 0)
        std::snprintf(buf, sizeof buf, " ticks (%llu ms)", t * 1000 / zel::kTickRate);
    else
        std::snprintf(buf, sizeof buf, " ticks (%.1f ms)", t * 1000.0 / zel::kTickRate);
    return ticks + buf;
}

// The line that stands for a run of `n` identical advances, first to last.
std::string folded_text(const log_line& first, const log_line& last, size_t n,
                        const log_view_options& o) {
    const std::string ticks = first.text.substr(14);
    std::string text = head_of(first, o) + " board: clock advance " + ticks_text(ticks) + " × " +
                       std::to_string(n);
    // The count range needs a handset stamp on both ends of the run; otherwise only the host's
    // time is added.
    if (first.handset && last.handset) {
        // The first line's count is taken to include its own advance, so one step is subtracted to
        // get where the run began. Unsigned arithmetic keeps this right over the wrap: a count of
        // 256 after a step of 512 gives 0xffffff00.
        const uint32_t step = static_cast<uint32_t>(std::strtoul(ticks.c_str(), nullptr, 10));
        text += ", count " + hex32(first.handset->count - step) + " → " +
                hex32(last.handset->count) + ", handset " + zel::utc_text(last.handset->tod_ms) +
                " at the last";
    }
    return text + ", host " + last.host + " at the last";
}

} // namespace

std::vector<std::string> log_view_text(const std::vector<std::string>& lines,
                                       const log_view_options& o) {
    std::vector<std::string> out;
    for (size_t i = 0; i < lines.size();) {
        log_line l;
        if (!zel::drive::log_line_parse(lines[i], l)) {
            out.push_back(lines[i++]);
            continue;
        }
        size_t n = 1;
        log_line last = l;
        if (o.fold && is_advance(l)) {
            // Source and text must equal those of the first line, while stamps may differ. A line
            // that does not parse, or any other line in between, ends the run.
            for (log_line next;
                 i + n < lines.size() && zel::drive::log_line_parse(lines[i + n], next) &&
                 next.who == l.who && next.text == l.text;
                 ++n)
                last = next;
        }
        // A lone advance is not folded, and without handset_first the stored line is passed on
        // exactly as it was.
        if (n > 1)
            out.push_back(folded_text(l, last, n, o));
        else if (o.handset_first)
            out.push_back(head_of(l, o) + " " + body_of(l));
        else
            out.push_back(lines[i]);
        // Moves past the whole run; n is 1 for a line that was not folded.
        i += n;
    }
    return out;
}

record log_view_record(const std::string& line) {
    log_line l;
    if (!zel::drive::log_line_parse(line, l))
        return {{"text", line}};
    record r;
    r["host"] = l.host;
    r["source"] = l.who;
    r["text"] = l.text;
    // The two handset keys are left out, not set to zero, when the line has no handset stamp.
    if (l.handset) {
        r["count"] = l.handset->count;
        r["handset"] = zel::utc_text(l.handset->tod_ms);
    }
    return r;
}

} // namespace zeltime
