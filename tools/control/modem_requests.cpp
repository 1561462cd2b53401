#include "modem_requests.h"

#include "handset_access.h"
#include "modem_clock.h"
#include "modem_shared.h"
#include "number_text.h"

namespace zeltime {

std::string modem_offset_set(const std::string& dir, const std::string& text) {
    int64_t ms;
    std::string why;
    if (!zel::parse_i64(text, ms, why))
        fail("MS: " + why, failure_kind::argument);
    if (ms > zel::kModemOffsetLimitMs || ms < -zel::kModemOffsetLimitMs)
        fail("MS: an offset is at most 10^13 ms either way", failure_kind::argument);
    return board_ask(dir, "modem offset " + text);
}

uint32_t modem_state_entry(const std::string& text) {
    uint32_t entry;
    std::string why;
    if (!zel::parse_u32(text, entry, why))
        fail("ENTRY: " + why, failure_kind::argument);
    if (entry >= zel::kSmsmEntries)
        fail("ENTRY: the state entries are 0 to " + std::to_string(zel::kSmsmEntries - 1),
             failure_kind::argument);
    return entry;
}

std::string modem_state_change(const std::string& dir, const std::string& op,
                               const std::string& entry, const std::string& bits_text) {
    // Called for its check alone: the entry number is dropped, and a bad entry is reported ahead
    // of bad bits.
    modem_state_entry(entry);
    uint32_t bits;
    std::string why;
    if (!zel::parse_u32(bits_text, bits, why))
        fail("BITS: " + why, failure_kind::argument);
    return board_ask(dir, "modem state " + op + " " + entry + " " + bits_text);
}

} // namespace zeltime
