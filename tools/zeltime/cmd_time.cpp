// get, now, bases: the time calls of the library, made from this process.
#include "command.h"

#include "emu/plumbing/number_text.h"
#include "emu/plumbing/utc_text.h"
#include "lock_wait_notice.h"
#include "record_output.h"
#include "zel_time.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

namespace zeltime {

namespace {

// Milliseconds from 1970-01-01 to 1980-01-06, the time stamp's epoch.
constexpr int64_t kEpochUnixMs = 315964800000;

// The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. High 1
// and low 2 give 4294967298.
uint64_t as_u64(const u64& v) {
    return uint64_t{v.high} << 32 | v.low;
}

// The host's clock in whole milliseconds since 1970, cut off and not rounded: 999999999 ns count
// as 999 ms.
int64_t host_utc_ms() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The library's answers, each by its own call: all four, or the one asked.
record time_record(bool stamp, bool ms, bool secs, bool uptime) {
    // No flag set means all four. The record holds just the fields asked for, and add_get picks
    // its output form by their number.
    const bool all = !(stamp || ms || secs || uptime);
    record r;
    u64 v{};
    if (all || stamp) {
        time_get(&v);
        r["stamp"] = stamp_hex(as_u64(v));
    }
    if (all || ms) {
        time_get_ms(&v);
        r["ms"] = as_u64(v);
    }
    if (all || secs)
        r["secs"] = time_get_secs();
    if (all || uptime) {
        time_get_uptime_ms(&v);
        r["uptime_ms"] = as_u64(v);
    }
    return r;
}

void add_get(CLI::App& app, context& ctx) {
    struct flags {
        bool stamp = false, ms = false, secs = false, uptime = false, json = false;
    };
    auto f = std::make_shared<flags>();
    CLI::App* g = app.add_subcommand(
        "get", "the library's time calls: the one asked for, bare, or all four as a record");
    // Each line excludes the flags after it, which covers all six pairs; CLI11 applies an
    // exclusion both ways, so the last flag needs no line of its own.
    auto* o1 = g->add_flag("--stamp", f->stamp, "time_get: the stamp, 0x-hex");
    auto* o2 = g->add_flag("--ms", f->ms, "time_get_ms: milliseconds since 1980-01-06");
    auto* o3 = g->add_flag("--secs", f->secs, "time_get_secs: seconds since 1980-01-06");
    auto* o4 = g->add_flag("--uptime-ms", f->uptime, "time_get_uptime_ms");
    o1->excludes(o2)->excludes(o3)->excludes(o4);
    o2->excludes(o3)->excludes(o4);
    o3->excludes(o4);
    add_json_flag(*g, f->json);
    g->callback([&ctx, f] {
        const zel::dir_handle dir = ctx.open();
        // Must come before the time calls, which are made in this process and need it attached to
        // the handset.
        require_attached(dir);
        record r;
        {
            // The notice lives in a block of its own, so it covers the library calls and is gone
            // before the result is printed.
            const lock_wait_notice told(dir);
            r = time_record(f->stamp, f->ms, f->secs, f->uptime);
        }
        // As the flags exclude each other, the record has one field or four: one is printed as a
        // bare value, four as a record.
        if (r.size() == 1)
            print_value(r, f->json);
        else
            print_record(r, f->json);
    });
}

// The time of day by time_get_ms, as a moment and as the library's count,
// and how far it is from the host's clock.
void show_now(const context& ctx, bool json) {
    const zel::dir_handle dir = ctx.open();
    require_attached(dir);
    u64 v{};
    {
        const lock_wait_notice told(dir);
        time_get_ms(&v);
    }
    const int64_t ms = static_cast<int64_t>(as_u64(v));
    record r;
    // The library counts from 1980 and utc_text from 1970, so the epoch is added: a count of 0
    // reads as the start of 1980-01-06.
    r["time"] = zel::utc_text(kEpochUnixMs + ms);
    r["ms"] = ms;
    // The host's time is moved to the 1980 epoch before the two are compared. A count of 5000
    // against a host count of 4000 gives 1000, and a negative result means the handset is behind.
    r["ahead_of_host_ms"] = ms - (host_utc_ms() - kEpochUnixMs);
    print_record(r, json);
}

void add_bases(CLI::App& app, context& ctx) {
    auto tick = std::make_shared<std::string>();
    auto stamp = std::make_shared<std::string>();
    CLI::App* b = app.add_subcommand(
        "bases", "install a base pair from this process, as the modem side does");
    b->add_option("TICK", *tick, "counter value at which STAMP was true")->required();
    b->add_option("STAMP", *stamp, "time stamp (0x-hex or decimal)")->required();
    b->callback([&ctx, tick, stamp] {
        uint32_t t;
        uint64_t s;
        std::string why;
        // Both numbers are checked before the handset is opened. The second is not parsed when the
        // first fails, so the message is about the first bad one.
        if (!zel::parse_u32(*tick, t, why) || !zel::parse_u64(*stamp, s, why))
            fail(why, failure_kind::argument);
        const zel::dir_handle dir = ctx.open();
        require_attached(dir);
        // The reverse of as_u64, low half first: 0x100000002 becomes 2 and 1.
        const time_stamp pair{static_cast<uint32_t>(s), static_cast<uint32_t>(s >> 32)};
        // Declared ahead of the call, so that it is in place while the call may wait for a lock.
        const lock_wait_notice told(dir);
        time_tod_set_apps_bases(t, &pair);
    });
}

} // namespace

void add_time_commands(CLI::App& app, context& ctx) {
    add_get(app, ctx);
    // Shared with the callback of "now", which reads it once parsing has filled it in.
    auto json = std::make_shared<bool>(false);
    CLI::App* now = app.add_subcommand(
        "now", "the time of day by time_get_ms (UTC), and how far it is ahead of the host's clock");
    add_json_flag(*now, *json);
    now->callback([&ctx, json] { show_now(ctx, *json); });
    add_bases(app, ctx);
}

} // namespace zeltime
