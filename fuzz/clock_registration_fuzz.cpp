// The clock server's registration: any bytes as the text of a board's
// registration packet, through the server's parser (clock_registration.h).
// What must hold:
//   - exactly the text a board of this segment layout sends is taken;
//   - a refusal always says why, in printable words of its own (it goes
//     back to the board, which logs it), never the bytes it was sent.
#include "emu/clock/clock_registration.h"
#include "fuzz_support.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const bool taken = zel::parse_clock_registration(text, why);
    FUZZ_CHECK(taken == (text == zel::clock_registration_text()),
               "taken is not the same as being what a board sends");
    if (!taken) {
        FUZZ_CHECK(!why.empty(), "a refusal without a reason");
        for (char c : why)
            FUZZ_CHECK(c >= 0x20 && c < 0x7f, "a reason that is not printable");
        FUZZ_CHECK(why.size() < 200, "a reason that grows with its input");
    }
    return 0;
}
