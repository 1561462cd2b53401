// What the fuzz targets share: reading typed fields from the fuzzer's bytes,
// a failed check that libFuzzer keeps as a crash, and a scratch handset
// directory so that no target ever touches a handset that really runs.
//
//   reg_parse_fuzz.cpp      the .reg parser, and values written back and re-read
//   number_text_fuzz.cpp    the command line's numbers, against a reference
//   date_text_fuzz.cpp      the command line's dates, round trip and calendar
//   reg_query_fuzz.cpp      values of any type and size read into 4-byte destinations
//   apps_bases_fuzz.cpp     base pairs of any value from the modem side, then queries
//   notice_decode_fuzz.cpp  the notice journal's reader and decoder on any bytes
//   nitz_notify_fuzz.cpp    network time records of any content
//   board_request_fuzz.cpp  the board's channel: any request, through its parser
//   modem_message_fuzz.cpp  the modem's socket: any packet, and any pair
//   radio_message_fuzz.cpp  the radio layer's channel: any notification or record
//   clock_registration_fuzz.cpp  a board's registration with the clock server
#ifndef ZEL_FUZZ_FUZZ_SUPPORT_H
#define ZEL_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zel::fuzz {

// Takes fields off the front of the input; past its end every field is 0.
struct input {
    const uint8_t* data;
    size_t size;

    bool empty() const { return size == 0; }
    uint8_t u8() { return size ? (--size, *data++) : 0; }
    uint32_t u32() {
        uint32_t v = 0;
        take(&v, sizeof v);
        return v;
    }
    uint64_t u64() {
        uint64_t v = 0;
        take(&v, sizeof v);
        return v;
    }
    void take(void* out, size_t n) {
        const size_t got = n < size ? n : size;
        if (got)
            std::memcpy(out, data, got);
        data += got;
        size -= got;
    }
    std::vector<uint8_t> bytes(size_t n) {
        std::vector<uint8_t> v(n < size ? n : size);
        take(v.data(), v.size());
        return v;
    }
    std::vector<uint8_t> rest() { return bytes(size); }
};

// A directory of this process's own, made once and removed at exit.
const std::string& scratch_dir();

// Attaches this process's library to the empty scratch directory: a
// private zeroed record, whatever ZEL_HANDSET names.
void attach_to_scratch();

// Prints what failed and aborts, which libFuzzer reports as a crash and
// keeps the input for.
[[noreturn]] void fail(const char* file, int line, const std::string& what);

} // namespace zel::fuzz

#define FUZZ_CHECK(cond, what)                                                                     \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::zel::fuzz::fail(__FILE__, __LINE__, std::string(#cond) + ": " + (what));             \
    } while (0)

#endif
