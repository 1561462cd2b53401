/*
 * Checks the registration packet of the radio socket, and converts network time records to and
 * from notification text. The message functions put a leading word before the hex that nitz_hex
 * and parse_nitz_hex handle. That hex is the record's raw memory, so both ends must agree on
 * layout and byte order. Parsers return false with the reason in why, and record is written only
 * once everything has passed.
 */
#include "radio_protocol.h"

#include "input_bounds.h"

#include <cstring>

namespace zel {

namespace {

constexpr std::string_view kNitzWord = "nitz ";

int digit_of(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool parse_radio_registration(std::string_view packet, size_t length, std::string& why) {
    // A length beyond the packet's end is refused first, because substr would clamp it and compare
    // just the bytes present.
    if (length > packet.size() || length > kRadioMaxRequest) {
        why = "a packet before registering is at most " + std::to_string(kRadioMaxRequest) +
              " bytes, not " + std::to_string(length);
        return false;
    }
    if (packet.substr(0, length) != kRadioRegister) {
        why = std::string("the radio layer source takes only \"") + kRadioRegister + "\"";
        return false;
    }
    return true;
}

std::string nitz_hex(const ril_nitz_record& record) {
    static const char digits[] = "0123456789abcdef";
    unsigned char bytes[sizeof record];
    std::memcpy(bytes, &record, sizeof record);
    std::string hex;
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

bool parse_nitz_hex(std::string_view hex, ril_nitz_record& record, std::string& why) {
    unsigned char bytes[sizeof record];
    if (hex.size() != 2 * sizeof bytes) {
        why = "a network time record is 36 bytes of hex";
        return false;
    }
    for (size_t i = 0; i < sizeof bytes; ++i) {
        // The high digit comes first: "1f" gives 1 and 15, hence 1 << 4 | 15 = 31.
        const int high = digit_of(hex[2 * i]), low = digit_of(hex[2 * i + 1]);
        if (high < 0 || low < 0) {
            why = "a network time record is 36 bytes of hex";
            return false;
        }
        bytes[i] = static_cast<unsigned char>(high << 4 | low);
    }
    // Checked in a local copy, so a refused record never reaches the caller.
    ril_nitz_record r;
    std::memcpy(&r, bytes, sizeof r);
    if (!nitz_record_check(r, why))
        return false;
    record = r;
    return true;
}

std::string nitz_message(const ril_nitz_record& record) {
    return std::string(kNitzWord) + nitz_hex(record);
}

bool parse_nitz_message(std::string_view text, ril_nitz_record& record, std::string& why) {
    // Text shorter than the word is no special case: substr clamps and the comparison fails.
    if (text.substr(0, kNitzWord.size()) != kNitzWord) {
        why = "not a network time notification";
        return false;
    }
    return parse_nitz_hex(text.substr(kNitzWord.size()), record, why);
}

} // namespace zel
