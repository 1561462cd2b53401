/*
 * Turns argument text into board requests, throwing on a bad argument before board_ask looks for a
 * running handset.
 */
#include "modem_requests.h"

#include "emu/plumbing/board_protocol.h"
#include "emu/plumbing/input_bounds.h"
#include "emu/plumbing/number_text.h"
#include "handset_access.h"

namespace zel::drive {

std::string modem_offset_set(const zel::dir_handle& dir, const std::string& text) {
    int64_t ms;
    std::string why;
    // The order matters: ms has no initial value, so its bounds are checked only after the parse
    // has succeeded.
    if (!zel::parse_i64(text, ms, why) || !zel::modem_offset_check(ms, text, why))
        fail("MS: " + why, failure_kind::argument);
    return board_ask(dir, zel::modem_offset_request(ms));
}

uint32_t modem_state_entry(const std::string& text) {
    uint32_t entry;
    std::string why;
    if (!zel::parse_u32(text, entry, why) || !zel::state_entry_check(entry, why))
        fail("ENTRY: " + why, failure_kind::argument);
    return entry;
}

std::string modem_state_change(const zel::dir_handle& dir, const std::string& op,
                               const std::string& entry, const std::string& bits_text) {
    // Only two words pass here, which lets the request below carry op as a single bool where false
    // means clear.
    if (op != "set" && op != "clear")
        fail("OP: say set or clear", failure_kind::argument);
    const uint32_t number = modem_state_entry(entry);
    uint32_t bits;
    std::string why;
    // Unlike the entry number, the bits get no further bounds check once parsed.
    if (!zel::parse_u32(bits_text, bits, why))
        fail("BITS: " + why, failure_kind::argument);
    return board_ask(dir, zel::modem_state_request(op == "set", number, bits));
}

} // namespace zel::drive
