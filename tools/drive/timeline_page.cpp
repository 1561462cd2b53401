/*
 * Turns the story of a run into one self-contained HTML page and writes it to a file.
 * timeline_write has timeline_read gather the story, timeline_page lays out the document, and
 * story_json supplies the data block that the inline script parses in the browser. Text is escaped
 * in one of two ways, by where it lands: json_string for the data block, html_text for the title
 * and heading. The whole page is held in memory before the output is opened.
 */
#include "timeline_page.h"

#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/printable_text.h"
#include "failure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zel::drive {

namespace {

// The lanes in the page's order, with the names it shows.
constexpr const char* kLanes[][2] = {
    {"clock", "sleep clock"}, {"bases", "base pairs"},     {"rebase", "re-base, requests"},
    {"modem", "modem"},       {"network", "network time"}, {"user", "user time"},
    {"settings", "settings"}, {"startup", "start-up"},     {"lock", "interrupt lock"},
    {"other", "other"},
};

// A JSON string that can stand inside a <script> element: '<' is written
// as \u003c, so no text of a record can close the element.
void json_string(std::string& out, const std::string& s) {
    out += '"';
    // The bytes are taken as unsigned so that those of a UTF-8 sequence (0x80 and up) pass through
    // unchanged; as a signed char they would be negative, fall below 0x20 and be escaped as
    // control characters.
    for (const unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

std::string html_text(const std::string& s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The script reads each mark by index, so the order written here is a contract with it: 0 lane, 1
// kind, 2 time, 3 count, 4 label, 5 record, 6 host, 7 jump. A new field belongs at the end, or the
// script's indexes must move too.
std::string story_json(const timeline_story& story) {
    int64_t t0 = 0;
    // Tells "no time seen yet" from a real t0 of 0; without it the starting 0 would beat every
    // time after 1970. An empty story keeps t0 at 0.
    bool any = false;
    for (const timeline_mark& m : story.marks)
        if (!any || m.tod_ms < t0)
            t0 = m.tod_ms, any = true;
    // The counts take part in the minimum as well, so no offset in either list is negative.
    for (const auto& [t, c] : story.counts)
        if (!any || t < t0)
            t0 = t, any = true;
    bool other = false;
    std::string out = "{\"t0\":" + std::to_string(t0) + ",\"marks\":[";
    for (size_t i = 0; i < story.marks.size(); ++i) {
        const timeline_mark& m = story.marks[i];
        // Remembered for the lane list below, which is written only after all marks have been
        // seen.
        other |= m.lane == "other";
        out += i ? ",[" : "[";
        json_string(out, m.lane);
        out += ',';
        json_string(out, m.kind);
        // Times are written relative to t0: marks at 5000 and 5250 ms give a t0 of 5000 and
        // offsets 0 and 250. The script adds t0 back when it shows a time.
        out += ',' + std::to_string(m.tod_ms - t0) + ',' + std::to_string(m.count) + ',';
        json_string(out, m.label);
        out += ',';
        json_string(out, m.record);
        out += ',';
        json_string(out, m.host);
        // The test is for presence, not for zero: a pair that moved the time by 0 ms writes 0, and
        // only a mark without a jump writes null, for which the script sets no data-jump.
        out += ',' + (m.jump_ms ? std::to_string(*m.jump_ms) : std::string("null")) + ']';
    }
    out += "],\"counts\":[";
    // The pairs are flattened into one array, time then count: (5000, 7) and (5250, 9) with a t0
    // of 5000 become 0,7,250,9. The script takes the even places as times.
    for (size_t i = 0; i < story.counts.size(); ++i)
        out += (i ? "," : "") + std::to_string(story.counts[i].first - t0) + ',' +
               std::to_string(story.counts[i].second);
    out += "],\"lanes\":[";
    bool first = true;
    for (const auto& lane : kLanes) {
        // The catch-all lane takes up room only when a mark lies in it. The script draws no mark
        // whose lane is absent from this list, so each lane a story uses needs a row in kLanes.
        if (std::strcmp(lane[0], "other") == 0 && !other)
            continue;
        out += first ? "[" : ",[";
        first = false;
        json_string(out, lane[0]);
        out += ',';
        json_string(out, lane[1]);
        out += ']';
    }
    return out + "]}";
}

// The script gives each mark its lane and kind as classes, so these selectors must match the lane
// names in kLanes; the .clock.wrap rules win over the plain .clock ones because they name two
// classes.
constexpr const char* kStyle = R"css(
body { font: 13px/1.35 system-ui, sans-serif; margin: 0; color: #1d2430; background: #fff; }
header { padding: 8px 12px; border-bottom: 1px solid #d8dde6; display: flex; gap: 14px; align-items: baseline; flex-wrap: wrap; }
header h1 { font-size: 15px; margin: 0; }
header .note { color: #5b6576; }
button { font: inherit; padding: 1px 8px; }
#zel-svg { display: block; width: 100%; user-select: none; cursor: grab; }
.lane { fill: #fafbfc; } .lane.odd { fill: #f1f3f7; }
.lane-name { font-weight: 600; fill: #3a4454; }
.tick { stroke: #dfe3ea; } .tick-text { font-size: 11px; fill: #5b6576; }
.seg-text { font-size: 11px; fill: #1d2430; font-weight: 600; }
.count { stroke: #2f6fd0; stroke-width: 1.5; }
.mark { cursor: pointer; } .mark path, .mark circle { stroke: #fff; stroke-width: 1; }
.label { font-size: 11px; fill: #1d2430; }
.clock path, .clock circle { fill: #2f6fd0; } .clock line { stroke: #7aa3e3; stroke-width: 1; }
.clock.wrap path { fill: #d03b2f; } .clock.wrap .label { fill: #d03b2f; font-weight: 600; }
.bases path, .bases circle { fill: #1f9d55; } .bases .label { font-weight: 600; }
.rebase path, .rebase circle { fill: #8a5cd0; } .modem path, .modem circle { fill: #d08a1f; }
.network path, .network circle { fill: #0f8b8d; } .user path, .user circle { fill: #c2185b; }
.settings path, .settings circle { fill: #6d7a8c; } .startup path, .startup circle { fill: #9aa4b2; }
.lock path, .lock circle { fill: #d03b2f; } .other path, .other circle { fill: #b8c0cc; }
.break { stroke: #9aa4b2; fill: none; } .break-band { fill: #e6e9ef; } .break-text { font-size: 11px; fill: #5b6576; }
#zel-tip { position: absolute; display: none; max-width: 400px; white-space: pre-wrap; background: #1d2430; color: #fff; padding: 6px 8px; border-radius: 4px; font: 12px/1.35 ui-monospace, monospace; pointer-events: none; }
)css";

} // namespace

std::string timeline_page(const timeline_story& story, const std::string& title) {
    std::string data = story_json(story);
    // The policy forbids every load, and inline style and script have to be allowed by name
    // because the page consists of them.
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
                       "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                       "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n<title>";
    page += html_text("timeline of " + title) + "</title>\n<style>" + kStyle + "</style></head>\n";
    page += "<body>\n<header><h1>" + html_text(title) + "</h1><span class=\"note\">" +
            std::to_string(story.marks.size()) + " records on the handset's time of day (UTC)";
    if (story.unplaced)
        page += "; " + std::to_string(story.unplaced) + " older log lines without it left out";
    page += "</span><span><button id=\"zel-in\">+</button> <button id=\"zel-out\">&minus;</button> "
            "<button id=\"zel-all\">whole run</button></span>"
            "<span class=\"note\">wheel: zoom, drag: pan, hover: the record</span>"
            "<span class=\"note\" id=\"zel-render\"></span></header>\n"
            "<svg id=\"zel-svg\" xmlns=\"http://www.w3.org/2000/svg\"></svg>\n"
            "<div id=\"zel-tip\"></div>\n<script type=\"application/json\" id=\"zel-data\">";
    // The data goes in without html_text: a browser does not decode entities inside a script
    // element, so an &lt; would reach the parsed strings as those four characters. json_string has
    // already escaped what could end the element.
    page += data;
    page += "</script>\n<script>";
    // The script comes last because it runs as soon as the parser reaches it, and it looks up the
    // SVG, the tip, the buttons and the data block by id at once.
    page += kTimelineScript;
    page += "</script>\n</body></html>\n";
    return page;
}

std::string timeline_write(const zel::dir_handle& dir, const timeline_range& range,
                           const std::string& path) {
    // Built before the file is opened, since opening truncates: when the story cannot be read, an
    // earlier page stays as it was.
    const std::string page = timeline_page(timeline_read(dir, range), dir.path());
    const bool own = path.empty();
    // For the messages and the return value; the handset's own page is opened by its name and the
    // directory handle, not by this path.
    const std::string written = own ? zel::handset_path(dir.path(), "timeline.html") : path;
    const int fd = own ? zel::handset_file_open(dir, "timeline.html", O_WRONLY | O_CREAT | O_TRUNC)
                       : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        fail("cannot write " + zel::printable_text(written) + ": " + std::strerror(errno));
    size_t done = 0;
    // One write may take only part of the page: if 65536 of 100000 bytes go out, the next round
    // asks for the 34464 that remain. An interrupted call is repeated with `done` unchanged.
    while (done < page.size()) {
        const ssize_t n = write(fd, page.data() + done, page.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 ends the loop as well, as it would otherwise go round without progress.
        if (n <= 0) {
            // Kept before close, which may overwrite errno.
            const int error = errno;
            close(fd);
            fail("cannot write " + zel::printable_text(written) + ": " + std::strerror(error));
        }
        done += static_cast<size_t>(n);
    }
    close(fd);
    return written;
}

} // namespace zel::drive
