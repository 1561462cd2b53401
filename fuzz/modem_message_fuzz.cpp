// The modem's socket: any bytes as a packet to the modem, through the
// parser the modem answers with (modem_protocol.h), and as a pair the
// extension receives. What must hold:
//   - a refusal always says why;
//   - a user time taken is a normalised stamp within the time service's
//     calendar, and its message parses back to the same stamp;
//   - a registration or a request is exactly its word;
//   - a pair taken writes back as a message that parses to the same pair.
#include "emu/plumbing/input_bounds.h"
#include "emu/plumbing/modem_protocol.h"
#include "fuzz_support.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string packet(reinterpret_cast<const char*>(data), size);
    zel::modem_message m;
    std::string why;
    if (!zel::parse_modem_message(packet, m, why)) {
        FUZZ_CHECK(!why.empty(), "a refusal without a reason");
    } else if (m.what == zel::modem_message::kind::user_time) {
        std::string bound;
        FUZZ_CHECK(zel::user_stamp_check(m.stamp, bound), "a user time out of bounds was taken");
        zel::modem_message again;
        FUZZ_CHECK(zel::parse_modem_message(zel::user_time_message(m.stamp), again, why) &&
                       again.what == m.what && again.stamp == m.stamp,
                   "a user time's message does not parse back to it");
    } else {
        FUZZ_CHECK(packet ==
                       (m.what == zel::modem_message::kind::registration ? "register" : "request"),
                   "a word was taken for another: \"" + packet + "\"");
    }

    uint32_t tick = 0, tick_again = 0;
    uint64_t stamp = 0, stamp_again = 0;
    if (zel::parse_bases_message(packet, tick, stamp))
        FUZZ_CHECK(
            zel::parse_bases_message(zel::bases_message(tick, stamp), tick_again, stamp_again) &&
                tick_again == tick && stamp_again == stamp,
            "a pair's message does not parse back to it");
    return 0;
}
