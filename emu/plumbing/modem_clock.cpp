#include "modem_clock.h"

#include "utc_text.h"

namespace zel {

namespace {

// a * num / den in 64-bit words, as a 32-bit processor has them: the
// quotient and remainder of a / den first, so that no product passes 2^63
// for the fractions of this clock (num and den below 2^18).

// Quotient rounded toward minus infinity (b > 0).
int64_t div_floor(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return a % b != 0 && a < 0 ? q - 1 : q;
}

// floor(a * num / den), for num, den > 0.
int64_t mul_div_floor(int64_t a, int64_t num, int64_t den) {
    const int64_t q = div_floor(a, den);
    const int64_t r = a - q * den; // 0 <= r < den
    return q * num + r * num / den;
}

// a * num / den rounded to the nearest, halves away from zero (num, den > 0).
int64_t mul_div_nearest(int64_t a, int64_t num, int64_t den) {
    const uint64_t m = a >= 0 ? static_cast<uint64_t>(a) : 0 - static_cast<uint64_t>(a);
    const uint64_t u = (m / den) * num + ((m % den) * num + den / 2) / den;
    return a >= 0 ? static_cast<int64_t>(u) : -static_cast<int64_t>(u);
}

constexpr int64_t kNsPerSec = 1'000'000'000;
// 49,152 fine units in 1,250,000 ns: 3,072 in 78,125.
constexpr int64_t kFinePerNsNum = 3072, kFinePerNsDen = 78125;
// 49,152 fine units in 1.25 ms: 196,608 in 5 ms.
constexpr int64_t kFinePerMsNum = 196608, kFinePerMsDen = 5;
constexpr uint64_t kMaxPeriods = uint64_t{1} << 44;

} // namespace

int64_t fine_from_unix_ns(int64_t unix_ns) {
    // The epoch is a whole number of fine units (a second is 49,152 x 800),
    // so it is taken away after the floor, where it cannot overflow.
    static_assert(kNsPerSec % kFinePerNsDen == 0);
    constexpr int64_t kEpochFine = kEpochUnixSecs * (kNsPerSec / kFinePerNsDen) * kFinePerNsNum;
    return mul_div_floor(unix_ns, kFinePerNsNum, kFinePerNsDen) - kEpochFine;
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
    return mul_div_nearest(ms, kFinePerMsNum, kFinePerMsDen);
}

int64_t ms_from_fine(int64_t fine) {
    return mul_div_nearest(fine, kFinePerMsDen, kFinePerMsNum);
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
