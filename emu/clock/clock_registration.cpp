#include "clock_registration.h"

#include "emu/plumbing/handset_segment.h"

#include <cstdint>

namespace zel {

namespace {

constexpr std::string_view kWord = "clock ";

// A version in plain decimal digits, at most 32 bits.
bool parse_version(std::string_view digits, uint32_t& version) {
    if (digits.empty() || digits.size() > 10)
        return false;
    uint64_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > UINT32_MAX)
        return false;
    version = static_cast<uint32_t>(v);
    return true;
}

} // namespace

std::string clock_registration_text() {
    return std::string(kWord) + std::to_string(kSegmentVersion);
}

bool parse_clock_registration(std::string_view text, std::string& why) {
    uint32_t version = 0;
    if (text.substr(0, kWord.size()) != kWord ||
        !parse_version(text.substr(kWord.size()), version)) {
        why = "not a registration: a board registers with \"" + clock_registration_text() + "\"";
        return false;
    }
    // "clock 04" names version 4 too, but no board sends it: only the
    // text a board sends is taken.
    if (version != kSegmentVersion || text != clock_registration_text()) {
        why = "a registration for segment version " + std::to_string(version) +
              "; this server serves version " + std::to_string(kSegmentVersion);
        return false;
    }
    return true;
}

} // namespace zel
