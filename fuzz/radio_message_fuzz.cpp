// The radio layer's channel: any bytes as a network time notification, as
// ril.dll receives it and as the board takes its record (radio_protocol.h);
// and any 36 bytes as a record. What must hold:
//   - a refusal always says why;
//   - a record taken passes nitz_record_check, and its message is the text
//     received (hex digits in either case);
//   - any record is taken after its encoding exactly when it passes the
//     check, and then decodes to the same bytes.
#include "emu/plumbing/input_bounds.h"
#include "emu/plumbing/radio_protocol.h"
#include "fuzz_support.h"

#include <cctype>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ril_nitz_record record;
    std::string why, bound;
    if (!zel::parse_nitz_message(text, record, why)) {
        FUZZ_CHECK(!why.empty(), "a refusal without a reason");
    } else {
        FUZZ_CHECK(zel::nitz_record_check(record, bound), "a record that does not pass was taken");
        std::string lower = text;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        FUZZ_CHECK(zel::nitz_message(record) == lower, "the record does not encode to its text");
    }

    zel::fuzz::input in{data, size};
    ril_nitz_record raw{};
    in.take(&raw, sizeof raw);
    ril_nitz_record decoded;
    const bool passes = zel::nitz_record_check(raw, bound);
    FUZZ_CHECK(zel::parse_nitz_hex(zel::nitz_hex(raw), decoded, why) == passes,
               "the decoder and the check disagree");
    FUZZ_CHECK(!passes || std::memcmp(&raw, &decoded, sizeof raw) == 0,
               "a record decodes to other bytes");
    return 0;
}
