/*
 * Holds values to their limits before they are acted on. Each check tests one kind of value and
 * stops at the first rule broken, so the order of its tests decides which reason the caller gets.
 * On success the reason string is left as it was.
 */
#include "input_bounds.h"

#include "modem_clock.h"
#include "modem_shared.h"

#include <cinttypes>
#include <cstdio>
#include <tuple>

namespace zel {

namespace {

// Seconds a 32-bit count reaches: its last second begins at this many
// stamp periods (800 a second).
constexpr uint64_t kLastPeriod = uint64_t{0xFFFFFFFF} * 800 + 799;

std::string hex64(uint64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%016" PRIx64, v);
    return buf;
}

// Tuples compare from the year down to the second, so dates order by time; a field not listed here
// has no say in the range check.
auto fields_of(const jul_date& d) {
    return std::make_tuple(d.year, d.month, d.day, d.hour, d.minute, d.second);
}

bool fail(std::string& why, std::string text) {
    why = std::move(text);
    return false;
}

} // namespace

bool modem_offset_check(int64_t ms, const std::string& text, std::string& why) {
    // Both limits themselves pass; the text serves the message only.
    if (ms > kModemOffsetLimitMs || ms < -kModemOffsetLimitMs)
        return fail(why, "an offset of " + text + " ms is beyond 10^13 ms");
    return true;
}

bool state_entry_check(uint32_t entry, std::string& why) {
    if (entry >= kSmsmEntries)
        return fail(why, "there are " + std::to_string(kSmsmEntries) + " state entries, 0 to " +
                             std::to_string(kSmsmEntries - 1));
    return true;
}

bool user_date_check(const jul_date& date, std::string& why) {
    const jul_date first{1980, 1, 6, 0, 0, 0, 0};
    const jul_date last{2116, 2, 6, 6, 28, 15, 0};
    if (fields_of(date) < fields_of(first) || fields_of(date) > fields_of(last))
        return fail(why,
                    std::string("the time service's calendar runs from ") + kCalendarRangeText);
    return true;
}

bool user_stamp_check(uint64_t stamp, std::string& why) {
    // The low 16 bits count within a stamp period and the bits above count periods: 0x03200000 is
    // 800 periods, one second, and passes, while 0x0320C000 has 49152 in its low part and is
    // refused.
    if ((stamp & 0xFFFF) >= static_cast<uint64_t>(kFinePerPeriod))
        return fail(why, "a user time of " + hex64(stamp) +
                             " is no normalised stamp (its low 16 bits must be below 49152)");
    if ((stamp >> 16) > kLastPeriod)
        return fail(why, "a user time of " + hex64(stamp) +
                             " is beyond the time service's calendar, which runs from " +
                             kCalendarRangeText);
    return true;
}

bool nitz_record_check(const ril_nitz_record& r, std::string& why) {
    const std::string what = "a network time record ";
    // The size comes first, before any other field is given a meaning.
    if (r.size != sizeof r)
        return fail(why, what + "is " + std::to_string(sizeof r) + " bytes, not " +
                             std::to_string(r.size));
    constexpr uint32_t kElements = RIL_NITZ_TIME | RIL_NITZ_TIME_ZONE | RIL_NITZ_DAYLIGHT;
    if (r.valid & ~kElements)
        return fail(why, what + "has the element bits 0x1, 0x2 and 0x4 only");
    if (r.reserved != 0)
        return fail(why, what + "has 0 in its reserved word");
    bool time_set = false;
    for (uint16_t field : r.time)
        time_set |= field != 0;
    // Data whose bit is clear is refused rather than ignored: a zone offset of 4 without the zone
    // bit fails here.
    if ((!(r.valid & RIL_NITZ_TIME) && time_set) ||
        (!(r.valid & RIL_NITZ_TIME_ZONE) && r.time_zone_offset != 0) ||
        (!(r.valid & RIL_NITZ_DAYLIGHT) && r.daylight_offset != 0))
        return fail(why, what + "carries no element without its bit");
    // Words 2 and 7 must be 0 even when the time bit is set.
    if (r.time[2] != 0 || r.time[7] != 0)
        return fail(why, what + "carries no day of the week and no milliseconds");
    return true;
}

} // namespace zel
