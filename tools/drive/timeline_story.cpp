#include "timeline_story.h"

#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/modem_clock.h"
#include "emu/plumbing/printable_text.h"
#include "emu/plumbing/radio_protocol.h"
#include "emu/plumbing/segment_map.h"
#include "emu/plumbing/utc_text.h"
#include "emu/view/notice_journal_view.h"
#include "failure.h"
#include "log_line.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace zel::drive {

namespace {

// A record of either source, in the order the host saw them.
struct source_record {
    int64_t host_ms;
    timeline_mark mark;
};

bool starts(const std::string& text, const char* head) {
    return text.compare(0, std::char_traits<char>::length(head), head) == 0;
}

std::string signed_minutes(int32_t minutes) {
    char buf[32];
    const int32_t a = minutes < 0 ? -minutes : minutes;
    std::snprintf(buf, sizeof buf, "UTC%c%02d:%02d", minutes < 0 ? '-' : '+', a / 60, a % 60);
    return buf;
}

// "network time HEX delivered to N": what the record says, decoded.
std::string nitz_label(const std::string& text) {
    const size_t end = text.find(' ', 13);
    ril_nitz_record r{};
    std::string why;
    if (!parse_nitz_hex(text.substr(13, end == std::string::npos ? end : end - 13), r, why))
        return "network time (" + why + ")";
    std::string label;
    if (r.valid & RIL_NITZ_TIME) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", r.time[0], r.time[1],
                      r.time[3], r.time[4], r.time[5], r.time[6], r.time[7]);
        label = buf;
    }
    if (r.valid & RIL_NITZ_TIME_ZONE)
        label += (label.empty() ? "" : ", ") + signed_minutes(r.time_zone_offset);
    if (r.valid & RIL_NITZ_DAYLIGHT)
        label += (label.empty() ? "daylight " : ", daylight ") + std::to_string(r.daylight_offset) +
                 " min";
    return label.empty() ? "network time, nothing valid" : label;
}

// The lane, kind and label of a log line.
void classify(const log_line& l, timeline_mark& m) {
    const std::string& t = l.text;
    m.label = t.substr(0, 60);
    if (l.who == "board" && starts(t, "clock ")) {
        m.lane = "clock";
        m.kind = starts(t, "clock set ")       ? "set"
                 : starts(t, "clock advance ") ? "advance"
                 : t == "clock enabled"        ? "enable"
                 : t == "clock disabled"       ? "disable"
                                               : "clock";
        if (m.kind == "set" || m.kind == "advance")
            m.label = t.substr(6);
    } else if (l.who == "clockd" || (l.who == "board" && t.find("ticks its clock") != t.npos)) {
        m.lane = "clock", m.kind = "server";
    } else if (l.who == "modem" && starts(t, "bases request")) {
        m.lane = "rebase", m.kind = "request", m.label = "bases request";
    } else if (l.who == "modem" && (starts(t, "offset ") || starts(t, "pushed"))) {
        m.lane = "modem", m.kind = starts(t, "offset ") ? "offset" : "push";
        m.label = t.substr(0, t.find(':'));
    } else if (l.who == "modem" && starts(t, "state ")) {
        m.lane = "modem", m.kind = "state";
    } else if (l.who == "modem" && starts(t, "user time ")) {
        m.lane = "user", m.kind = "modem", m.label = "modem took " + t.substr(10, 24);
    } else if (l.who == "modem" && (t.find("0x400") != t.npos || t.find("sync word") != t.npos)) {
        m.lane = "startup", m.kind = "handshake";
    } else if (l.who == "radio" && starts(t, "network time ")) {
        m.lane = "network", m.kind = "nitz", m.label = nitz_label(t);
    } else if (l.who == "kernel" && starts(t, "time zone set")) {
        m.lane = "network", m.kind = "zone";
    } else if (l.who == "kernel" && starts(t, "daylight saving")) {
        m.lane = "network", m.kind = "daylight";
    } else if (l.who == "kernel" && starts(t, "platform clock set to ")) {
        m.lane = "user", m.kind = "set", m.label = "set to " + t.substr(22, 24);
    } else if (l.who == "interrupt lock") {
        m.lane = "lock", m.kind = "hold";
    } else if (l.who == "boot" || l.who == "board" || l.who == "devmgr" || l.who == "extension" ||
               l.who == "ril" || l.who == "radio" || l.who == "loader" || l.who == "attach" ||
               l.who == "modem") {
        m.lane = "startup";
        m.kind = l.who == "boot" || (l.who == "board" && starts(t, "booted")) ? "boot" : "phase";
        m.label = (l.who == "boot" ? "boot " : l.who + ": ") + t.substr(0, 48);
    } else {
        m.lane = "other", m.kind = l.who.empty() ? "line" : l.who;
    }
}

int64_t host_ms_of(const std::string& stamp) {
    zel::handset_moment m;
    // The host stamp reads as the moment part of the handset's fields.
    return zel::handset_moment_parse("count=0x00000000 handset=" + stamp, m) ? m.tod_ms : 0;
}

std::vector<source_record> log_records(std::istream& log, size_t& unplaced) {
    std::vector<source_record> out;
    for (std::string raw; std::getline(log, raw);) {
        log_line l;
        if (!log_line_parse(raw, l))
            continue;
        if (!l.handset) {
            ++unplaced;
            continue;
        }
        timeline_mark m;
        m.tod_ms = l.handset->tod_ms;
        m.count = l.handset->count;
        m.host = l.host;
        m.record = l.who.empty() ? l.text : l.who + ": " + l.text;
        classify(l, m);
        out.push_back({host_ms_of(l.host), std::move(m)});
    }
    return out;
}

// The pair's time at `count`, in the modem's fine units.
int64_t fine_at(uint32_t tick, uint64_t stamp, uint32_t count) {
    return zel::fine_from_stamp(stamp) +
           int64_t{static_cast<uint32_t>(count - tick)} * zel::kFinePerTick;
}

// "+3600000 ms (+1.0 h)": the jump in ms, and in a person's unit when it
// is a second or more.
std::string signed_ms(int64_t ms) {
    std::string text = (ms > 0 ? "+" : "") + std::to_string(ms) + " ms";
    const double a = static_cast<double>(ms < 0 ? -ms : ms);
    struct unit {
        double ms;
        const char* name;
    };
    static constexpr unit units[] = {
        {365.25 * 86400e3, "y"}, {86400e3, "d"}, {3600e3, "h"}, {60e3, "min"}, {1e3, "s"}};
    for (const unit& u : units)
        if (a >= u.ms) {
            char buf[48];
            std::snprintf(buf, sizeof buf, " (%c%.1f %s)", ms < 0 ? '-' : '+', a / u.ms, u.name);
            return text + buf;
        }
    return text;
}

std::vector<source_record> journal_records(const std::vector<zel::notice_entry>& journal) {
    std::vector<source_record> out;
    std::optional<std::pair<uint32_t, uint64_t>> previous;
    for (const zel::notice_entry& e : journal) {
        // The journal lies in memory every process of the handset can
        // write: a time of day past any a modem can have is held to the
        // calendar's years, so that no sum of two of them overflows.
        constexpr int64_t kLimitMs = 253402300800000; // 10000-01-01
        timeline_mark m;
        m.tod_ms = std::clamp<int64_t>(e.arrived_tod_ms, -kLimitMs, kLimitMs);
        m.count = e.arrived_count;
        m.host = zel::utc_text(e.arrived_utc_ns / 1'000'000);
        m.lane = e.size == zel::kNoticeBasesSize ? "bases" : "settings";
        switch (zel::notice_kind_of(e)) {
        case zel::notice_kind::bases: {
            const uint32_t tick = e.words[1];
            const uint64_t stamp = zel::notice_stamp(e);
            m.kind = "pair";
            if (previous)
                m.jump_ms =
                    zel::ms_from_fine(fine_at(tick, stamp, e.arrived_count) -
                                      fine_at(previous->first, previous->second, e.arrived_count));
            m.label = m.jump_ms ? signed_ms(*m.jump_ms) : "first pair";
            m.record = "bases notice: tick " + std::to_string(tick) + ", time " +
                       zel::stamp_utc_text(stamp);
            previous = {tick, stamp};
            break;
        }
        case zel::notice_kind::settings:
            m.kind = "settings";
            m.label = "network time " + std::string(e.words[1] ? "on" : "off") + ", offset " +
                      std::to_string(static_cast<int32_t>(e.words[2]));
            m.record = "settings notice: use_gsm_network_time " + std::to_string(e.words[1]) +
                       ", apps_to_modem_time_offset " + std::to_string(e.words[2]);
            break;
        case zel::notice_kind::unknown:
            m.lane = "settings";
            m.kind = "unknown";
            m.label = "unknown notice";
            m.record = "a notice of code " + std::to_string(e.words[0]) + ", size " +
                       std::to_string(e.size);
            break;
        }
        out.push_back({e.arrived_utc_ns / 1'000'000, std::move(m)});
    }
    return out;
}

} // namespace

timeline_story timeline_of(std::istream& log, const std::vector<zel::notice_entry>& journal,
                           const timeline_range& range) {
    timeline_story story;
    std::vector<source_record> merged = log_records(log, story.unplaced);
    std::vector<source_record> notices = journal_records(journal);
    // In the host's order; at an equal stamp the log's line goes first (it
    // says what made the notice). Lines of two processes may be written a
    // moment out of their stamps' order, and a scribbled journal in any.
    merged.insert(merged.end(), std::make_move_iterator(notices.begin()),
                  std::make_move_iterator(notices.end()));
    std::stable_sort(
        merged.begin(), merged.end(),
        [](const source_record& a, const source_record& b) { return a.host_ms < b.host_ms; });
    // Where the count wrapped. On a manual clock the count moves only by
    // the clock's own steps, so only a step can wrap it: a line of another
    // process, written a moment out of order with the count it read before
    // a step, says nothing of the clock. On a live clock every record is a
    // reading of a count that only goes forward; one a little behind the
    // last (more than half the counter back) is such a late line, and a
    // count lower than the last that moved forward went round.
    std::optional<uint32_t> last_count;
    bool manual = false;
    for (source_record& r : merged) {
        timeline_mark& m = r.mark;
        if (m.record.find("board: booted: manual clock") != std::string::npos)
            manual = true;
        else if (m.record.find("board: booted: live clock") != std::string::npos)
            manual = false;
        const bool step = m.lane == "clock" && (m.kind == "set" || m.kind == "advance");
        const bool reading = !manual || step || !last_count;
        const bool behind = reading && last_count && !step && m.count - *last_count >= 0x80000000u;
        const bool wrapped = reading && !behind && last_count && m.count < *last_count &&
                             !(m.lane == "clock" && m.kind == "set");
        if (reading && !behind)
            last_count = m.count;
        if (m.tod_ms < range.since_ms || m.tod_ms > range.until_ms)
            continue;
        story.counts.emplace_back(m.tod_ms, m.count);
        story.marks.push_back(m);
        if (wrapped) {
            timeline_mark& w = story.marks.emplace_back(std::move(m));
            w.lane = "clock";
            w.kind = "wrap";
            w.label = "count wrapped";
            w.jump_ms.reset();
        }
    }
    return story;
}

timeline_story timeline_read(const zel::dir_handle& dir, const timeline_range& range) {
    std::vector<zel::notice_entry> journal;
    zel::segment_mapping mapped = zel::segment_map(dir);
    if (mapped.segment) {
        journal = zel::journal_read(
                      *reinterpret_cast<const zel::notice_journal*>(mapped.segment->journal), 0)
                      .entries;
        zel::segment_unmap(mapped);
    }
    std::ifstream log(zel::handset_path(dir.path(), zel::kLogFile));
    if (!log)
        fail("no log in " + zel::printable_text(dir.path()));
    return timeline_of(log, journal, range);
}

} // namespace zel::drive
