// Registry values of any type and size, read into the 4-byte destinations
// the library uses: straight through the core library's query into a
// destination inside a larger buffer, and through the time settings read.
// Nothing may be written outside the 4 bytes; a value that does not fit
// leaves the destination as it was; an absent value leaves its preset.
#include "emu/registry/registry_hive.h"
#include "fuzz_support.h"
#include "handset/settings.h"
#include "platform/core_registry.h"

#include <array>
#include <memory>
#include <string>

namespace {

// The exact bitwise complement of kPreset, so a guard byte and an untouched destination byte can't
// be mistaken for each other.
constexpr uint8_t kCanary = 0xA5;
constexpr uint8_t kPreset = 0x5A;

// Index i means the same setting here, in kWideNames, in the input's w array and in the results of
// check_settings_read, so all four must keep one order.
const char* const kNames[] = {"UseGsmNetworkTime", "AppsToModemTimeOffset", "NITZUpdateTime"};
const char16_t* const kWideNames[] = {u"UseGsmNetworkTime", u"AppsToModemTimeOffset",
                                      u"NITZUpdateTime"};

// What the input chose for one name. When present is false, value may still hold a type and bytes,
// but they were never stored.
struct written {
    bool present = false;
    zel::reg_value value;
};

zel::reg_path time_key() {
    return {zel::kRootCurrentUser, {"ControlPanel", "Time"}};
}

// Built on the first call and kept for the process. The hive that creates the key is only saved to
// the scratch directory; the one returned is opened again from that file, and every later write
// goes through it.
zel::hive& writer() {
    static std::unique_ptr<zel::hive> h = [] {
        std::string error;
        auto made = zel::hive::create(error);
        FUZZ_CHECK(made && made->create_key(time_key()) == ERROR_SUCCESS, error);
        const std::string dir = zel::fuzz::scratch_dir();
        FUZZ_CHECK(made->save_new(dir + "/" + zel::kHiveFile) == ERROR_SUCCESS, made->error());
        uint32_t code = 0;
        auto opened = zel::hive::open(dir, code, error);
        FUZZ_CHECK(opened != nullptr, error);
        return opened;
    }();
    return *h;
}

// What 4 bytes preset with kPreset hold after a read of `w`.
std::array<uint8_t, 4> expected(const written& w) {
    // A short value replaces only the front: bytes 01 02 give 01 02 5A 5A. Five bytes, an empty
    // value or an absent one all give 5A 5A 5A 5A.
    std::array<uint8_t, 4> out;
    out.fill(kPreset);
    if (w.present && w.value.data.size() <= 4)
        std::copy(w.value.data.begin(), w.value.data.end(), out.begin());
    return out;
}

void check_query(core_hkey key, int i, const written& w) {
    std::array<uint8_t, 16> buffer;
    buffer.fill(kCanary);
    // The destination is bytes 4 to 7 of 16, leaving 4 guard bytes before it and 8 after.
    uint8_t* dst = buffer.data() + 4;
    std::fill(dst, dst + 4, kPreset);
    // The odd starting type shows that a query for an absent value leaves both type and size
    // alone.
    uint32_t size = 4, type = 0xEEEEEEEEu;
    const uint32_t rc = core_reg_query_value(key, kWideNames[i], nullptr, &type, dst, &size);
    const uint32_t n = static_cast<uint32_t>(w.value.data.size());
    const std::string what = std::string(kNames[i]) + " of " + std::to_string(n) + " bytes";
    if (!w.present) {
        FUZZ_CHECK(rc == ERROR_FILE_NOT_FOUND && size == 4 && type == 0xEEEEEEEEu, what);
    } else if (n > 4) {
        // A value too long still reports its type and full size; only the destination stays
        // untouched.
        FUZZ_CHECK(rc == ERROR_MORE_DATA && size == n && type == w.value.type, what);
    } else {
        FUZZ_CHECK(rc == ERROR_SUCCESS && size == n && type == w.value.type, what);
    }
    for (size_t j = 0; j < buffer.size(); ++j)
        if (j < 4 || j >= 8)
            FUZZ_CHECK(buffer[j] == kCanary, what + ": written past the destination");
    const auto want = expected(w);
    FUZZ_CHECK(std::equal(want.begin(), want.end(), dst), what + ": destination holds other bytes");
}

// The settings read, with each destination between canaries.
void check_settings_read(const written (&w)[3]) {
    // Only the middle element of each array is a destination; its neighbours are the guards.
    uint32_t use_gsm[3], offset[3];
    for (uint32_t* d : {use_gsm, offset}) {
        std::fill(reinterpret_cast<uint8_t*>(d), reinterpret_cast<uint8_t*>(d + 3), kCanary);
        std::fill(reinterpret_cast<uint8_t*>(d + 1), reinterpret_cast<uint8_t*>(d + 2), kPreset);
    }
    // This global is filled by the read itself, so it is preset on each run, or an earlier input's
    // value would remain. It has no guards around it.
    std::fill(reinterpret_cast<uint8_t*>(&nitz_update_time),
              reinterpret_cast<uint8_t*>(&nitz_update_time + 1), kPreset);
    // Must return 0 even when values are absent or too long.
    FUZZ_CHECK(time_settings_read(&use_gsm[1], &offset[1]) == 0, "the settings key opens");
    const uint32_t* results[] = {&use_gsm[1], &offset[1], &nitz_update_time};
    for (int i = 0; i < 3; ++i) {
        const auto want = expected(w[i]);
        FUZZ_CHECK(
            std::equal(want.begin(), want.end(), reinterpret_cast<const uint8_t*>(results[i])),
            std::string(kNames[i]) + ": the settings read left other bytes");
    }
    for (uint32_t* d : {use_gsm, offset})
        FUZZ_CHECK(d[0] == 0xA5A5A5A5u && d[2] == 0xA5A5A5A5u,
                   "the settings read wrote past a destination");
}

} // namespace

// The hive file with its key is in place before the library attaches to the directory.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    writer();
    zel::fuzz::attach_to_scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zel::fuzz::input in{data, size};
    written w[3];
    for (int i = 0; i < 3; ++i) {
        // Bit 0 stores the value, bit 1 takes its type from the input. Bytes 01 02 AA BB store a
        // REG_DWORD of two bytes, and the query must then leave AA BB 5A 5A. Exhausted input reads
        // as flags 0, so the remaining names are removed.
        const uint8_t flags = in.u8();
        w[i].present = flags & 1;
        w[i].value.type = (flags & 2) ? in.u32() : REG_DWORD;
        w[i].value.data = in.bytes(in.u8());
        // Every name is set or removed on each run, so nothing carries over from the previous
        // input; removing a name that is already absent is fine.
        const uint32_t rc = w[i].present ? writer().set(time_key(), kNames[i], w[i].value)
                                         : writer().remove_value(time_key(), kNames[i]);
        FUZZ_CHECK(rc == ERROR_SUCCESS || (!w[i].present && rc == ERROR_FILE_NOT_FOUND),
                   writer().error());
    }
    core_hkey key = nullptr;
    FUZZ_CHECK(core_reg_open_key(HKEY_CURRENT_USER, u"ControlPanel\\Time", 0, KEY_ALL_ACCESS,
                                 &key) == ERROR_SUCCESS,
               "the settings key opens");
    for (int i = 0; i < 3; ++i)
        check_query(key, i, w[i]);
    core_reg_close_key(key);
    check_settings_read(w);
    return 0;
}
