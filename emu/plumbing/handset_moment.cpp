/*
 * Reads a moment, the sleep clock's count and the time of day in milliseconds, out of a handset's
 * segment, and turns it into log text and back. Reading by directory maps the segment, takes the
 * moment as for any mapped segment and unmaps it again. The parser accepts the layout the
 * formatter writes, so the two must change together.
 */
#include "handset_moment.h"

#include "modem_clock.h"
#include "modem_shared.h"
#include "segment_map.h"
#include "utc_text.h"

#include <cstdio>
#include <cstdlib>

namespace zel {

namespace {

// The time line in whole milliseconds, split so that the product never
// leaves 64 bits.
int64_t timeline_ms(uint64_t ticks) {
    // Rounds down: 49152 ticks are 1 second and 16384 ticks over, so 1000 + 500 = 1500 ms.
    return static_cast<int64_t>(ticks / kTickRate * 1000 + ticks % kTickRate * 1000 / kTickRate);
}

// Days from 1970-01-01 of a civil date (the proleptic Gregorian calendar).
int64_t days_of(int64_t y, int64_t m, int64_t d) {
    // Years run from March here, so that a leap day falls at the end: 1970-01-01 is day 306 of
    // year 1969 and comes out as 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// "2027-01-03T15:00:00.000Z", as utc_text writes it for the years 0 to
// 9999 (a handset's time of day stays within them).
bool parse_utc(const std::string& t, int64_t& ms) {
    int y, mo, d, h, mi, s, f;
    char z;
    int used = 0;
    // %n is not among the 8 conversions counted; it shows that the fields used up all 24
    // characters.
    if (t.size() != 24 || t[4] != '-' ||
        std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c%n", &y, &mo, &d, &h, &mi, &s, &f, &z,
                    &used) != 8 ||
        z != 'Z' || used != 24 || y < 0)
        return false;
    ms = ((days_of(y, mo, d) * 24 + h) * 60 + mi) * 60'000 + s * 1000 + f;
    return true;
}

} // namespace

handset_moment handset_moment_of(const handset_segment& seg) {
    const clock_reading now = read_clock(seg.clock);
    const auto& modem = *reinterpret_cast<const modem_shared*>(seg.modem);
    const int64_t boot_ms = seg.header.boot_utc_ns / 1'000'000;
    return {now.count, boot_ms + timeline_ms(now.timeline) + modem.offset_ms.load()};
}

std::optional<handset_moment> handset_moment_now(const dir_handle& dir) {
    segment_mapping mapped = segment_map(dir);
    if (!mapped.segment)
        return std::nullopt;
    // The moment is a copy, so it stays valid after the unmapping.
    const handset_moment m = handset_moment_of(*mapped.segment);
    segment_unmap(mapped);
    return m;
}

std::string handset_moment_fields(const handset_moment& m) {
    char count[16];
    std::snprintf(count, sizeof count, "0x%08x", m.count);
    return std::string("count=") + count + " handset=" + utc_text(m.tod_ms);
}

bool handset_moment_parse(const std::string& fields, handset_moment& m) {
    // "count=0x" 8 hex digits " handset=" moment
    if (fields.size() < 26 || fields.compare(0, 8, "count=0x") != 0 ||
        fields.compare(16, 9, " handset=") != 0)
        return false;
    char* end = nullptr;
    const std::string hex = fields.substr(8, 8);
    const unsigned long count = std::strtoul(hex.c_str(), &end, 16);
    // All eight digits must be consumed, or "0000ffzz" would pass as 0xff.
    if (end != hex.c_str() + 8)
        return false;
    int64_t ms;
    if (!parse_utc(fields.substr(25), ms))
        return false;
    m = {static_cast<uint32_t>(count), ms};
    return true;
}

} // namespace zel
