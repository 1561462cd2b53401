#include "modem_clock.h"

#include "utc_text.h"

namespace zel {

namespace {

// Quotient of a / b rounded to the nearest, halves away from zero (b > 0).
int64_t div_nearest(__int128 a, __int128 b) {
    const __int128 half = b / 2;
    return static_cast<int64_t>(a >= 0 ? (a + half) / b : -((-a + half) / b));
}

// Quotient rounded toward minus infinity (b > 0).
int64_t div_floor(__int128 a, __int128 b) {
    const __int128 q = a / b;
    return static_cast<int64_t>(q * b > a ? q - 1 : q);
}

constexpr int64_t kNsPerSec = 1'000'000'000;
// 49,152 fine units in 1,250,000 ns: 3,072 in 78,125.
constexpr int64_t kFinePerNsNum = 3072, kFinePerNsDen = 78125;
// 49,152 fine units in 1.25 ms: 196,608 in 5 ms.
constexpr int64_t kFinePerMsNum = 196608, kFinePerMsDen = 5;
constexpr uint64_t kMaxPeriods = uint64_t{1} << 44;

} // namespace

int64_t fine_from_unix_ns(int64_t unix_ns) {
    const __int128 ns = static_cast<__int128>(unix_ns) - __int128{kEpochUnixSecs} * kNsPerSec;
    return div_floor(ns * kFinePerNsNum, kFinePerNsDen);
}

uint64_t stamp_from_fine(int64_t fine) {
    if (fine <= 0)
        return 0;
    const uint64_t f = static_cast<uint64_t>(fine);
    return (f / kFinePerPeriod) << 16 | (f % kFinePerPeriod);
}

int64_t fine_from_stamp(uint64_t stamp) {
    uint64_t periods = stamp >> 16;
    if (periods > kMaxPeriods)
        periods = kMaxPeriods;
    return static_cast<int64_t>(periods * kFinePerPeriod + (stamp & 0xFFFFu));
}

int64_t fine_from_ms(int64_t ms) {
    return div_nearest(static_cast<__int128>(ms) * kFinePerMsNum, kFinePerMsDen);
}

int64_t ms_from_fine(int64_t fine) {
    return div_nearest(static_cast<__int128>(fine) * kFinePerMsDen, kFinePerMsNum);
}

std::string stamp_utc_text(uint64_t stamp) {
    // At most 2^44 periods of 49,152 units: times 5 stays within 63 bits.
    const int64_t ms = fine_from_stamp(stamp) * kFinePerMsDen / kFinePerMsNum;
    return utc_text(kEpochUnixSecs * 1000 + ms);
}

// The count is the low 32 bits of time line + set offset; a set moves the
// offset, so the pair is taken again when the offset changed in between.
clock_reading read_clock(const sleep_clock_page& page) {
    for (;;) {
        const uint32_t offset = page.set_offset.load(std::memory_order_acquire);
        const uint64_t timeline = page.timeline.load(std::memory_order_acquire);
        if (page.set_offset.load(std::memory_order_acquire) == offset)
            return {timeline, static_cast<uint32_t>(timeline + offset)};
    }
}

} // namespace zel
