// Base pairs of any value from the modem side, each followed by the time
// queries at any counter value. The counter is the private record's clock
// page, set by the input. What must hold for every pair, whatever it holds
// (an unnormalised stamp, a tick ahead of the counter, any wrap):
//   - time_get is the stamp plus 1,200 fine units a tick elapsed since the
//     tick (modulo 2^32 ticks), normalised, modulo 2^64;
//   - time_get_ms and time_get_secs are that stamp in milliseconds and
//     seconds;
//   - uptime runs on: it moves by what the new pair counts from the stamp
//     to the query, modulo 2^64.
// UBSan checks the arithmetic on the way (signed overflow is a fault;
// unsigned wrap is what the counts do).
#include "attach.h"
#include "fuzz_support.h"
#include "timeval/timeval.h"
#include "zel_time.h"

#include <string>

namespace {

uint64_t value(const u64& v) {
    return uint64_t{v.high} << 32 | v.low;
}

u64 make(uint64_t v) {
    return u64{static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)};
}

uint64_t reference_add_ticks(uint64_t stamp, uint32_t ticks) {
    const uint64_t fine = (stamp & 0xFFFF) + uint64_t{ticks} * 1200;
    return ((stamp >> 16) + fine / 49152) * 65536 + fine % 49152;
}

uint64_t to_ms(uint64_t stamp) {
    u64 v = make(stamp);
    time_stamp_to_ms(&v);
    return value(v);
}

void set_count(uint32_t count) {
    zel::segment()->clock.published.store(uint64_t{count} << 32);
}

std::string hex(uint64_t v) {
    return "0x" + std::to_string(v);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zel::fuzz::attach_to_scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zel::fuzz::input in{data, size};
    do {
        const uint32_t count_at_set = in.u32();
        const uint32_t tick = in.u32();
        const uint64_t stamp = in.u64();
        const uint32_t count_at_query = in.u32();

        set_count(count_at_set);
        u64 uptime_before;
        time_get_uptime_ms(&uptime_before);
        const time_stamp pair = make(stamp);
        time_tod_set_apps_bases(tick, &pair);

        set_count(count_at_query);
        time_stamp now;
        FUZZ_CHECK(time_get(&now) == 0, "time_get returns 0");
        const uint64_t expect = reference_add_ticks(stamp, count_at_query - tick);
        FUZZ_CHECK(value(now) == expect,
                   "time_get " + hex(value(now)) + ", expected " + hex(expect));
        u64 ms, uptime_after;
        time_get_ms(&ms);
        time_get_uptime_ms(&uptime_after);
        FUZZ_CHECK(value(ms) == to_ms(expect), "time_get_ms is not the stamp in milliseconds");
        FUZZ_CHECK(time_get_secs() == time_stamp_to_secs(&now), "time_get_secs");
        FUZZ_CHECK(value(uptime_after) - value(uptime_before) == value(ms) - to_ms(stamp),
                   "uptime jumped across the new pair");
        timetick_get_ms();
        timetick_get_elapsed(tick, in.u8());
    } while (!in.empty());
    return 0;
}
