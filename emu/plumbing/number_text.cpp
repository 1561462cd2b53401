/*
 * Turns typed text into integers through one digit loop: parse_u64 scans, and the 32-bit and
 * signed parsers call it, then narrow the range. On failure each returns false with a message in
 * error and leaves out untouched.
 */
#include "number_text.h"

#include "printable_text.h"

#include <limits>

namespace zel {

namespace {

// The number as it came, to be echoed in an error.
std::string quoted(const std::string& text) {
    return "\"" + printable_text(text) + "\"";
}

} // namespace

bool parse_u64(const std::string& text, uint64_t& out, std::string& error) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const unsigned base = hex ? 16 : 10;
    size_t i = hex ? 2 : 0;
    // Only empty text ends here: a bare "0x" is too short to count as hex and fails in the loop at
    // its x.
    if (i == text.size()) {
        error = quoted(text) + " is not a number";
        return false;
    }
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else {
            error = quoted(text) + " is not a number (decimal or 0x-hex)";
            return false;
        }
        // Tested before multiplying, since the product would wrap: in decimal, 1844674407370955161
        // may still take a 5 but not a 6.
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / base) {
            error = quoted(text) + " does not fit 64 bits";
            return false;
        }
        value = value * base + digit;
    }
    out = value;
    return true;
}

bool parse_u32(const std::string& text, uint32_t& out, std::string& error) {
    uint64_t v;
    if (!parse_u64(text, v, error))
        return false;
    if (v > 0xFFFFFFFFu) {
        error = quoted(text) + " does not fit 32 bits (at most 4294967295)";
        return false;
    }
    out = static_cast<uint32_t>(v);
    return true;
}

bool parse_i64(const std::string& text, int64_t& out, std::string& error) {
    const bool negative = !text.empty() && text[0] == '-';
    uint64_t magnitude;
    if (!parse_u64(negative ? text.substr(1) : text, magnitude, error))
        return false;
    // The negative side reaches one further: 2^63 is accepted only after a minus.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    if (magnitude > limit) {
        error = quoted(text) + " is out of range";
        return false;
    }
    // Negating in unsigned keeps 2^63 from overflowing a signed negation.
    out = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

} // namespace zel
