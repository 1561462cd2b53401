// get, now, bases: the time calls of the library, made from this process.
#include "command.h"

#include "date_text.h"
#include "number_text.h"
#include "zel_time.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

namespace zeltime {

namespace {

// Milliseconds from 1970-01-01 to 1980-01-06, the time stamp's epoch.
constexpr int64_t kEpochUnixMs = 315964800000;

uint64_t as_u64(const u64& v) { return uint64_t{v.high} << 32 | v.low; }

int64_t host_utc_ms() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void add_get(CLI::App& app, context& ctx) {
    struct flags {
        bool stamp = false, ms = false, secs = false, uptime = false;
    };
    auto f = std::make_shared<flags>();
    CLI::App* g = app.add_subcommand("get", "one time call of the library");
    auto* o1 = g->add_flag("--stamp", f->stamp, "time_get: the stamp, 0x-hex");
    auto* o2 = g->add_flag("--ms", f->ms, "time_get_ms: milliseconds since 1980-01-06");
    auto* o3 = g->add_flag("--secs", f->secs, "time_get_secs: seconds since 1980-01-06");
    auto* o4 = g->add_flag("--uptime-ms", f->uptime, "time_get_uptime_ms");
    o1->excludes(o2)->excludes(o3)->excludes(o4);
    o2->excludes(o3)->excludes(o4);
    o3->excludes(o4);
    g->callback([&ctx, f] {
        if (!(f->stamp || f->ms || f->secs || f->uptime))
            fail("say which: --stamp, --ms, --secs or --uptime-ms");
        require_running(ctx);
        u64 v{};
        if (f->stamp) {
            time_get(&v);
            std::printf("0x%016" PRIx64 "\n", as_u64(v));
        } else if (f->secs) {
            std::printf("%u\n", time_get_secs());
        } else {
            f->ms ? time_get_ms(&v) : time_get_uptime_ms(&v);
            std::printf("%" PRIu64 "\n", as_u64(v));
        }
    });
}

void show_now(const context& ctx) {
    require_running(ctx);
    u64 v{};
    time_get_ms(&v);
    const int64_t host = host_utc_ms() - kEpochUnixMs;
    const uint64_t ms = as_u64(v);
    jul_date d;
    time_jul_from_secs(static_cast<uint32_t>(ms / 1000), &d);
    std::printf("%s.%03u %+" PRId64 " ms from host UTC\n", format_date_time(d).c_str(),
                static_cast<unsigned>(ms % 1000), static_cast<int64_t>(ms) - host);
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
        if (!zel::parse_u32(*tick, t, why) || !zel::parse_u64(*stamp, s, why))
            fail(why);
        require_running(ctx);
        const time_stamp pair{static_cast<uint32_t>(s), static_cast<uint32_t>(s >> 32)};
        time_tod_set_apps_bases(t, &pair);
    });
}

} // namespace

void add_time_commands(CLI::App& app, context& ctx) {
    add_get(app, ctx);
    app.add_subcommand("now", "the time of day by time_get_ms, and its distance from host UTC")
        ->callback([&ctx] { show_now(ctx); });
    add_bases(app, ctx);
}

} // namespace zeltime
