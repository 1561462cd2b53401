// Network time records of any content, handed to the notification callback
// as the radio layer would, on a handset of the fuzzer's own (a board with
// a manual clock, so that the platform clock holds still between inputs).
// What must hold whatever the record says:
//   - while nitz_update_time is 0, and for any other code, nothing changes;
//   - the bias becomes -(zone offset) when bit 2 is set (else stays), plus
//     the daylight offset when bit 4 is set, modulo 2^32 (no overflow);
//   - the daylight state follows bit 4's offset, and is left alone without it;
//   - the clock takes the record's time when bit 1 is set and the date
//     exists (checked here against a plain Gregorian reference), and is left
//     as it was otherwise.
#include "emu/boot/handset_boot.h"
#include "emu/boot/hive_seed.h"
#include "fuzz_support.h"
#include "handset/nitz.h"
#include "handset/settings.h"
#include "platform/core_clock.h"
#include "platform/radio_link.h"

#include <cstdlib>
#include <string>

namespace {

bool leap(uint32_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

bool date_exists(const SYSTEMTIME& t) {
    static const uint8_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12 || t.hour > 23 ||
        t.minute > 59 || t.second > 59 || t.milliseconds > 999 || t.day < 1)
        return false;
    return t.day <= days[t.month - 1] + (t.month == 2 && leap(t.year) ? 1 : 0);
}

bool same_second(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
}

std::string text(const SYSTEMTIME& t) {
    return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) +
           " " + std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" +
           std::to_string(t.second) + "." + std::to_string(t.milliseconds);
}

void halt_handset() {
    std::string ignored;
    zel::handset_halt(zel::fuzz::scratch_dir(), ignored);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string& dir = zel::fuzz::scratch_dir();
    zel::boot_request r;
    r.board.dir = dir;
    r.board.mode = zel::clock_mode::manual;
    r.bin_dir = ZEL_FUZZ_BIN_DIR;
    r.board_only = true;
    std::string error;
    FUZZ_CHECK(zel::handset_boot(r, error), "boot: " + error);
    std::atexit(halt_handset);
    FUZZ_CHECK(zel::hive_open_or_seed(dir, ZEL_FUZZ_ETC_DIR, error), "hive: " + error);
    zel::fuzz::attach_to_scratch();
    TIME_ZONE_INFORMATION tz;
    FUZZ_CHECK(core_time_zone_get(&tz) != 0, "the handset's time zone reads");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zel::fuzz::input in{data, size};
    const uint8_t control = in.u8();
    const uint32_t code = (control & 1) ? in.u32() : NITZ_NOTIFY_CODE;
    nitz_update_time = (control & 2) ? 0 : 1;
    const bool null_data = control & 4;
    ril_nitz_record record{};
    in.take(&record, sizeof record);

    TIME_ZONE_INFORMATION before{}, after{};
    const uint32_t state_before = core_time_zone_get(&before);
    SYSTEMTIME clock_before{}, clock_after{};
    core_clock_get(&clock_before);

    nitz_notify(code, null_data ? nullptr : &record, sizeof record, 0);

    const uint32_t state_after = core_time_zone_get(&after);
    core_clock_get(&clock_after);
    FUZZ_CHECK(state_before != 0 && state_after != 0, "the time zone reads");

    const bool applies = code == NITZ_NOTIFY_CODE && !null_data && nitz_update_time != 0;
    int32_t bias = before.bias;
    uint32_t state = state_before;
    if (applies) {
        if (record.valid & RIL_NITZ_TIME_ZONE)
            bias = static_cast<int32_t>(0u - static_cast<uint32_t>(record.time_zone_offset));
        if (record.valid & RIL_NITZ_DAYLIGHT) {
            bias = static_cast<int32_t>(static_cast<uint32_t>(bias) +
                                        static_cast<uint32_t>(record.daylight_offset));
            state = record.daylight_offset != 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
        }
    }
    FUZZ_CHECK(after.bias == bias,
               "bias " + std::to_string(after.bias) + ", expected " + std::to_string(bias));
    FUZZ_CHECK(state_after == state, "the daylight state");

    SYSTEMTIME sent;
    static_assert(sizeof sent == sizeof record.time);
    std::memcpy(&sent, record.time, sizeof sent);
    const bool clock_set = applies && (record.valid & RIL_NITZ_TIME) && date_exists(sent);
    const SYSTEMTIME& expect = clock_set ? sent : clock_before;
    FUZZ_CHECK(same_second(clock_after, expect), "clock " + text(clock_after) + ", expected " +
                                                     text(expect) + " (sent " + text(sent) + ")");
    return 0;
}
