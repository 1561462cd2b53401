// zel-client: the time service's calls for the Python package, made in a
// process of their own. The library attaches to the handset that
// ZEL_HANDSET names when it is loaded, once per process, so the package
// starts one of these for each handset it drives (and one attached to no
// handset for the calendar calls).
//
// One request a line on standard input, one answer a line on standard
// output, in decimal:
//
//   ticks | ticks_safe | ticks_ms       timetick_get, timetick_get_safe, timetick_get_ms
//   ticks_elapsed START UNIT            timetick_get_elapsed (UNIT ticks, usec ... hours)
//   time_stamp | time_ms | time_secs    time_get, time_get_ms, time_get_secs
//   uptime_ms                           time_get_uptime_ms
//   bases TICK STAMP                    time_tod_set_apps_bases
//   jul_from_secs SECS                  time_jul_from_secs: year month day hour minute
//                                       second day_of_week
//   jul_to_secs YYYY-MM-DD HH:MM:SS     time_jul_to_secs
//
// The answer is "ok" and its numbers, or "error KIND message" with KIND
// argument (a bad request), not_running (no handset runs), refused (the
// library could not attach to the handset that runs), or stale (the
// handset this process attached to was halted, or booted again: its record
// is gone, and only a new process attaches to the new one). The calendar
// calls need no handset. It ends at the end of its input.
#include "emu/plumbing/attach_state.h"
#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/number_text.h"
#include "emu/plumbing/printable_text.h"
#include "tools/drive/calendar_args.h"
#include "tools/drive/failure.h"
#include "tools/drive/handset_access.h"
#include "tools/drive/tick_unit_names.h"
#include "zel_time.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zel::drive::fail;
using zel::drive::failure_kind;

uint64_t as_u64(const u64& v) {
    return uint64_t{v.high} << 32 | v.low;
}

struct stale {
    std::string message;
};

// How long a look at the handset's life holds for a client whose handset's
// segment still says it is up. The look is a hundred system calls (the
// directory, the board's pid file and process, the segment's name and a
// mapping), several times the cost of a call; a halt marks the segment at
// once, so only a board killed outright is seen this much later.
constexpr auto kLookHolds = std::chrono::milliseconds(100);

struct client {
    std::string dir = zel::handset_dir_from_env();
    std::chrono::steady_clock::time_point looked{}; // the last look that passed

    // The time calls answer for the handset attached to at load only.
    void require_attached() {
        const zel::handset_segment* s = zel::attach_mapped();
        const auto now = std::chrono::steady_clock::now();
        if (s && s->header.state.load(std::memory_order_acquire) == zel::segment_state::up &&
            now - looked < kLookHolds)
            return;
        const zel::dir_handle d = zel::handset_dir_open(dir);
        zel::drive::require_running(d);
        const zel::attach_report a = zel::attach_state_now(d);
        if (a.state == zel::attach_state::gone)
            throw stale{zel::printable_text(a.why)};
        zel::drive::require_attached(d);
        looked = now;
    }

    std::string answer(const std::vector<std::string>& w, const std::string& rest);
};

// Word i of a request, a number as the command line takes it.
template <typename T, bool (*parse)(const std::string&, T&, std::string&)>
T number_word(const std::vector<std::string>& w, size_t i) {
    T n;
    std::string why;
    if (i >= w.size())
        fail("a number is missing", failure_kind::argument);
    if (!parse(w[i], n, why))
        fail(why, failure_kind::argument);
    return n;
}
constexpr auto u32_word = number_word<uint32_t, zel::parse_u32>;
constexpr auto u64_word = number_word<uint64_t, zel::parse_u64>;

template <void (*call)(u64*)> uint64_t u64_query() {
    u64 v{};
    call(&v);
    return as_u64(v);
}

// The time calls without arguments, by request.
const std::map<std::string, uint64_t (*)()> kQueries = {
    {"ticks", [] { return uint64_t{timetick_get()}; }},
    {"ticks_safe", [] { return uint64_t{timetick_get_safe()}; }},
    {"ticks_ms", [] { return uint64_t{timetick_get_ms()}; }},
    {"time_stamp",
     [] {
         time_stamp v{};
         time_get(&v);
         return as_u64(v);
     }},
    {"time_ms", u64_query<time_get_ms>},
    {"time_secs", [] { return uint64_t{time_get_secs()}; }},
    {"uptime_ms", u64_query<time_get_uptime_ms>},
};

std::string client::answer(const std::vector<std::string>& w, const std::string& rest) {
    const std::string& verb = w[0];
    if (const auto query = kQueries.find(verb); query != kQueries.end()) {
        require_attached();
        return std::to_string(query->second());
    }
    if (verb == "ticks_elapsed") {
        const uint32_t start = u32_word(w, 1);
        const tick_unit unit = zel::drive::tick_unit_of(w.size() > 2 ? w[2] : "");
        require_attached();
        return std::to_string(timetick_get_elapsed(start, unit));
    }
    if (verb == "bases") {
        const uint32_t tick = u32_word(w, 1);
        const uint64_t stamp = u64_word(w, 2);
        require_attached();
        const time_stamp pair{static_cast<uint32_t>(stamp), static_cast<uint32_t>(stamp >> 32)};
        time_tod_set_apps_bases(tick, &pair);
        return "";
    }
    if (verb == "jul_from_secs") {
        jul_date d;
        time_jul_from_secs(zel::drive::jul_secs_arg(w.size() > 1 ? w[1] : ""), &d);
        std::ostringstream out;
        out << d.year << ' ' << d.month << ' ' << d.day << ' ' << d.hour << ' ' << d.minute << ' '
            << d.second << ' ' << d.day_of_week;
        return out.str();
    }
    if (verb == "jul_to_secs") {
        const jul_date d = zel::drive::secs_date_arg(rest);
        return std::to_string(time_jul_to_secs(&d));
    }
    fail("unknown request '" + verb + "'", failure_kind::argument);
}

// The words of a request, split at blanks as `>>` splits them, without a
// stream: a request is answered in a few microseconds, and a stream a
// line costs a good part of that.
void split_words(const std::string& line, std::vector<std::string>& words) {
    words.clear();
    size_t at = 0;
    for (;;) {
        at = line.find_first_not_of(" \t\r\v\f", at);
        if (at == std::string::npos)
            return;
        const size_t end = line.find_first_of(" \t\r\v\f", at);
        words.emplace_back(line, at, end == std::string::npos ? std::string::npos : end - at);
        at = end;
    }
}

const char* kind_word(failure_kind k) {
    switch (k) {
    case failure_kind::argument:
        return "argument";
    case failure_kind::not_running:
        return "not_running";
    default:
        return "refused";
    }
}

} // namespace

int main() {
    // One answer a request: the streams need no sync with C's stdio, nor
    // the input a flush of the output before each read.
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    client c;
    std::string line;
    std::vector<std::string> words;
    while (std::getline(std::cin, line)) {
        split_words(line, words);
        const size_t first = line.find(' ');
        const std::string rest = first == std::string::npos ? "" : line.substr(first + 1);
        std::string out;
        try {
            if (words.empty())
                fail("an empty request", failure_kind::argument);
            const std::string a = c.answer(words, rest);
            out = a.empty() ? "ok" : "ok " + a;
        } catch (const zel::drive::failure& f) {
            out = std::string("error ") + kind_word(f.kind) + " " + f.message;
        } catch (const stale& s) {
            out = "error stale " + s.message;
        }
        std::cout << out << '\n' << std::flush;
    }
    return 0;
}
