// The command line's numbers: any text either parses to exactly the value a
// plain reference reads, or is refused with a reason; the 32-bit and the
// signed forms agree with the 64-bit one.
#include "emu/plumbing/number_text.h"
#include "fuzz_support.h"

#include <charconv>
#include <limits>
#include <string>

namespace {

// Decimal or 0x-hex digits and nothing else, read with std::from_chars.
bool reference_u64(const std::string& text, uint64_t& out) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty())
        return false;
    for (char c : digits) {
        const bool dec = c >= '0' && c <= '9';
        const bool hexdigit = dec || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!(hex ? hexdigit : dec))
            return false;
    }
    auto [ptr, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), out, hex ? 16 : 10);
    return ec == std::errc() && ptr == digits.data() + digits.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;

    uint64_t want = 0, got = 0;
    const bool want_ok = reference_u64(text, want);
    const bool ok = zel::parse_u64(text, got, error);
    FUZZ_CHECK(ok == want_ok, "parse_u64 and the reference disagree on \"" + text + "\"");
    FUZZ_CHECK(!ok || got == want, "parse_u64 read the wrong value");
    FUZZ_CHECK(ok || !error.empty(), "a refusal without a reason");

    uint32_t got32 = 0;
    error.clear();
    const bool ok32 = zel::parse_u32(text, got32, error);
    FUZZ_CHECK(ok32 == (ok && want <= 0xFFFFFFFFu), "parse_u32 disagrees with parse_u64");
    FUZZ_CHECK(!ok32 || got32 == want, "parse_u32 read the wrong value");
    FUZZ_CHECK(ok32 || !error.empty(), "a refusal without a reason");

    // A leading '-' negates what follows; the magnitude reaches 2^63.
    const bool negative = !text.empty() && text[0] == '-';
    uint64_t magnitude = 0;
    const bool mag_ok = reference_u64(negative ? text.substr(1) : text, magnitude);
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    int64_t got64 = 0;
    error.clear();
    const bool ok64 = zel::parse_i64(text, got64, error);
    FUZZ_CHECK(ok64 == (mag_ok && magnitude <= limit), "parse_i64 disagrees with the reference");
    if (ok64) {
        const int64_t expect = negative ? (magnitude == limit ? std::numeric_limits<int64_t>::min()
                                                              : -static_cast<int64_t>(magnitude))
                                        : static_cast<int64_t>(magnitude);
        FUZZ_CHECK(got64 == expect, "parse_i64 read the wrong value");
    }
    FUZZ_CHECK(ok64 || !error.empty(), "a refusal without a reason");
    return 0;
}
