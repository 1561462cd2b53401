// The board channel: any bytes as a request, through the parser
// the board answers with (board_protocol.h). What must hold:
//   - a refusal always says why;
//   - a request taken has every field within its bounds: an offset within
//     10^13 ms, a state entry below 8, a network time record that passes
//     nitz_record_check;
//   - a request taken, built again by board_request_text, parses to the same
//     command (nothing of it is lost or changed by the words around it).
#include "emu/plumbing/board_protocol.h"
#include "emu/plumbing/input_bounds.h"
#include "fuzz_support.h"

#include <cstring>
#include <string>

namespace {

using kind = zel::board_command::kind;

bool same(const zel::board_command& a, const zel::board_command& b) {
    return a.what == b.what && a.count == b.count && a.offset_ms == b.offset_ms &&
           a.entry == b.entry && a.bits == b.bits &&
           std::memcmp(&a.record, &b.record, sizeof a.record) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string request(reinterpret_cast<const char*>(data), size);
    zel::board_command c;
    std::string why;
    if (!zel::parse_board_command(request, c, why)) {
        FUZZ_CHECK(!why.empty(), "a refusal without a reason");
        return 0;
    }
    std::string bound;
    FUZZ_CHECK(c.what != kind::modem_offset || zel::modem_offset_check(c.offset_ms, "", bound),
               "an offset beyond its bound was taken");
    FUZZ_CHECK((c.what != kind::modem_state_set && c.what != kind::modem_state_clear) ||
                   zel::state_entry_check(c.entry, bound),
               "a state entry beyond its bound was taken");
    FUZZ_CHECK(c.what != kind::nitz || zel::nitz_record_check(c.record, bound),
               "a network time record that does not pass was taken");
    zel::board_command again;
    FUZZ_CHECK(zel::parse_board_command(zel::board_request_text(c), again, why),
               "its built text is refused");
    FUZZ_CHECK(same(c, again),
               "its built text parses to another command: " + zel::board_request_text(c));
    return 0;
}
