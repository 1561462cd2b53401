// The core library's registry calls as the library makes them, on the
// process's own connection to a hive in a temporary handset directory.
#include "attach.h"
#include "platform/core_registry.h"
#include "registry_process.h"
#include "registry_test_support.h"

#include <cstring>
#include <gtest/gtest.h>

namespace zel {
namespace {

// 520 bytes of text with no terminator: 260 'a' characters.
std::string dll_of_520_bytes() {
    // Type 1 is REG_SZ, and each "61,00" is one 'a' in little-endian UTF-16. The first pair goes
    // without a comma, giving 260 pairs of 2 bytes.
    std::string hex = "hex(1):";
    for (int i = 0; i < 260; ++i)
        hex += i ? ",61,00" : "61,00";
    return hex;
}

// Some values are odd on purpose: "Wide" is typed as a dword but holds 5 bytes, "Unterminated" is
// the 2 bytes of 'A' with no terminator, and "Empty" is binary data of length 0. The expected
// sizes in the tests below follow from this text.
const std::string kRegistry = "[HKLM\\Drivers\\BuiltIn\\Smem]\n"
                              "\"Dll\"=\"smd_driver.dll\"\n"
                              "\"Long\"=" +
                              dll_of_520_bytes() +
                              "\n"
                              "[HKCU\\ControlPanel\\Time]\n"
                              "\"NITZUpdateTime\"=dword:00000000\n"
                              "\"AppsToModemTimeOffset\"=dword:ffffffff\n"
                              "\"Wide\"=hex(4):01,02,03,04,05\n"
                              "\"Unterminated\"=hex(1):41,00\n"
                              "\"Empty\"=hex:\n";

class RegistryQuery : public testing::Test {
  protected:
    // The hive already exists here, since the member `d` is constructed before SetUp runs.
    void SetUp() override { host_reattach(d.dir.c_str()); }
    // Runs before `d` is destroyed, so the connection is closed and the process detached before
    // the directory is removed.
    void TearDown() override {
        attached_hive_close();
        host_reattach("/nonexistent-handset");
    }

    // Opens a key that the test expects to exist. A failure is recorded without ending the test,
    // and the caller closes the handle. Passing an open key as `root` makes the path relative to
    // it.
    core_hkey open(const char16_t* path, core_hkey root = HKEY_CURRENT_USER) {
        core_hkey key = nullptr;
        EXPECT_EQ(core_reg_open_key(root, path, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        return key;
    }

    test::hive_dir d{kRegistry};
};

// One call and what it must leave behind. `with_buffer` false passes a null buffer, which asks for
// the size alone.
struct query_case {
    const char* reading;
    const char16_t* name;
    bool with_buffer;
    uint32_t size_in;
    uint32_t result;
    uint32_t size_out;            // what *size holds after the call
    uint32_t type_out;            // 0xEE: not written
    std::vector<uint8_t> written; // the buffer's first bytes after the call
};

constexpr uint8_t kFill = 0xCC; // what the buffer holds before each call

TEST_F(RegistryQuery, QueryValue) {
    // As long as the whole buffer, so a case that expects this checks all 8 bytes.
    const std::vector<uint8_t> untouched(8, kFill);
    // clang-format off
    const query_case cases[] = {
        {"a dword into its 4-byte destination", u"AppsToModemTimeOffset", true, 4,
         ERROR_SUCCESS, 4, REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF, kFill}},
        {"names ignore ASCII case", u"nitzupdatetime", true, 4,
         ERROR_SUCCESS, 4, REG_DWORD, {0, 0, 0, 0, kFill}},
        {"a larger buffer: size is what was written", u"NITZUpdateTime", true, 8,
         ERROR_SUCCESS, 4, REG_DWORD, {0, 0, 0, 0, kFill}},
        {"an absent value writes nothing", u"UseGsmNetworkTime", true, 4,
         ERROR_FILE_NOT_FOUND, 4, 0xEE, untouched},
        {"no buffer: the size needed", u"Wide", false, 0,
         ERROR_SUCCESS, 5, REG_DWORD, {}},
        {"a value wider than 4 bytes is not written past its destination", u"Wide", true, 4,
         ERROR_MORE_DATA, 5, REG_DWORD, untouched},
        {"a string without terminator gets none", u"Unterminated", true, 8,
         ERROR_SUCCESS, 2, REG_SZ, {0x41, 0, kFill, kFill}},
        {"an empty value into a zero-size buffer", u"Empty", true, 0,
         ERROR_SUCCESS, 0, REG_BINARY, untouched},
        {"an absent default value", nullptr, true, 4,
         ERROR_FILE_NOT_FOUND, 4, 0xEE, untouched},
    };
    // clang-format on
    core_hkey key = open(u"ControlPanel\\Time");
    for (const query_case& c : cases) {
        SCOPED_TRACE(c.reading);
        // Fresh for each case, so bytes written by one cannot pass for the result of the next.
        std::vector<uint8_t> buffer(8, kFill);
        // 0xEE is a marker: if it is still there after the call, the type was not written. When
        // "Wide" meets a 4-byte buffer the type does arrive and the size becomes 5, though no data
        // is copied.
        uint32_t size = c.size_in, type = 0xEE;
        EXPECT_EQ(core_reg_query_value(key, c.name, nullptr, &type,
                                       c.with_buffer ? buffer.data() : nullptr, &size),
                  c.result);
        EXPECT_EQ(size, c.size_out);
        EXPECT_EQ(type, c.type_out);
        // Compares only as many bytes as the case lists. The dword cases list four data bytes and
        // one fill byte, which shows that the write stopped after the fourth; an empty list
        // compares nothing.
        EXPECT_TRUE(std::equal(c.written.begin(), c.written.end(), buffer.begin()));
    }
    EXPECT_EQ(core_reg_close_key(key), ERROR_SUCCESS);
}

TEST_F(RegistryQuery, DllOfTheHandshake) {
    core_hkey key = nullptr;
    ASSERT_EQ(core_reg_open_key(HKEY_LOCAL_MACHINE, u"Drivers\\BuiltIn\\Smem", 0, 0, &key),
              ERROR_SUCCESS);
    // 260 units of 2 bytes, exactly the 520 bytes of "Long".
    char16_t dll[260];
    uint32_t size = sizeof dll;
    ASSERT_EQ(
        core_reg_query_value(key, u"Dll", nullptr, nullptr, reinterpret_cast<uint8_t*>(dll), &size),
        ERROR_SUCCESS);
    // 14 characters and the stored terminator: 15 * 2 = 30 bytes. That terminator is what lets the
    // next line build a string from the array.
    EXPECT_EQ(size, 30u);
    EXPECT_EQ(std::u16string(dll), u"smd_driver.dll");

    // The size is both input and output, so it now holds 30 and must be set again before the next
    // call.
    size = sizeof dll;
    // Cleared so that the 'a' in the last element can only come from the call below.
    std::memset(dll, 0, sizeof dll);
    ASSERT_EQ(core_reg_query_value(key, u"Long", nullptr, nullptr, reinterpret_cast<uint8_t*>(dll),
                                   &size),
              ERROR_SUCCESS)
        << "520 bytes fit a 520-byte buffer exactly";
    EXPECT_EQ(size, 520u);
    EXPECT_EQ(dll[259], u'a') << "nothing is terminated for the caller";

    // One byte too few, 519 for 520: the call must refuse and report the full size needed.
    size = sizeof dll - 1;
    EXPECT_EQ(core_reg_query_value(key, u"Long", nullptr, nullptr, reinterpret_cast<uint8_t*>(dll),
                                   &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 520u);
    EXPECT_EQ(core_reg_close_key(key), ERROR_SUCCESS);
}

TEST_F(RegistryQuery, OpenNeverCreates) {
    // A recognisable non-null value, so that a failed open which cleared or replaced the handle
    // would show.
    core_hkey key = reinterpret_cast<core_hkey>(uintptr_t{0x1234});
    EXPECT_EQ(
        core_reg_open_key(HKEY_CURRENT_USER, u"ControlPanel\\Nothing", 0, KEY_ALL_ACCESS, &key),
        ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, reinterpret_cast<core_hkey>(uintptr_t{0x1234})) << "left as it was";
    EXPECT_EQ(
        core_reg_open_key(HKEY_CURRENT_USER, u"ControlPanel\\Nothing", 0, KEY_ALL_ACCESS, &key),
        ERROR_FILE_NOT_FOUND)
        << "the failed open made no key";
    // This path exists under HKEY_CURRENT_USER, so a lookup that ignored the root would succeed.
    EXPECT_EQ(core_reg_open_key(HKEY_LOCAL_MACHINE, u"ControlPanel\\Time", 0, 0, &key),
              ERROR_FILE_NOT_FOUND)
        << "the other root";
}

TEST_F(RegistryQuery, OpenPaths) {
    core_hkey key = nullptr;
    // An empty or null path opens the root itself and still yields a handle to close. A separator
    // at either end is a malformed path, reported differently from a missing key.
    const struct {
        const char16_t* path;
        uint32_t result;
    } cases[] = {
        {u"CONTROLPANEL\\time", ERROR_SUCCESS},
        {u"ControlPanel", ERROR_SUCCESS},
        {u"", ERROR_SUCCESS},
        {nullptr, ERROR_SUCCESS},
        {u"ControlPanel\\", ERROR_INVALID_PARAMETER},
        {u"\\ControlPanel", ERROR_INVALID_PARAMETER},
        {u"Control\xD800Panel", ERROR_INVALID_PARAMETER}, // a lone surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core_reg_open_key(HKEY_CURRENT_USER, c.path, 0, 0, &key), c.result);
        if (c.result == ERROR_SUCCESS) {
            EXPECT_EQ(core_reg_close_key(key), ERROR_SUCCESS);
        }
    }
    // No key "x" exists, yet the result is not ERROR_FILE_NOT_FOUND: the missing output pointer is
    // reported first.
    EXPECT_EQ(core_reg_open_key(HKEY_CURRENT_USER, u"x", 0, 0, nullptr), ERROR_INVALID_PARAMETER);

    core_hkey panel = open(u"ControlPanel");
    core_hkey time = open(u"Time", panel);
    // Starts at 7 because the stored value is 0; a query that wrote nothing would otherwise look
    // right.
    uint32_t value = 7, size = 4;
    EXPECT_EQ(core_reg_query_value(time, u"NITZUpdateTime", nullptr, nullptr,
                                   reinterpret_cast<uint8_t*>(&value), &size),
              ERROR_SUCCESS)
        << "a subkey opened below an open key";
    EXPECT_EQ(value, 0u);
    core_reg_close_key(time);
    core_reg_close_key(panel);
}

TEST_F(RegistryQuery, BadHandlesAreRefused) {
    core_hkey key = open(u"ControlPanel\\Time");
    ASSERT_EQ(core_reg_close_key(key), ERROR_SUCCESS);
    uint32_t size = 4, value = 0;
    auto* data = reinterpret_cast<uint8_t*>(&value);
    // The first was valid until it was closed just above; the others were not returned by any open
    // in this test.
    const core_hkey bad[] = {key, nullptr, reinterpret_cast<core_hkey>(uintptr_t{0x80000003}),
                             reinterpret_cast<core_hkey>(uintptr_t{0xFFFF})};
    for (core_hkey h : bad) {
        EXPECT_EQ(core_reg_query_value(h, u"NITZUpdateTime", nullptr, nullptr, data, &size),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(core_reg_close_key(h), ERROR_INVALID_HANDLE);
        EXPECT_EQ(core_reg_flush_key(h), ERROR_INVALID_HANDLE);
        core_hkey out = nullptr;
        EXPECT_EQ(core_reg_open_key(h, u"x", 0, 0, &out), ERROR_INVALID_HANDLE);
    }
    // The stale `key` is tried again while a newer key is open, when a handle that was merely a
    // slot number could reach the wrong key.
    core_hkey reused = open(u"ControlPanel"); // may take the closed handle's slot
    EXPECT_EQ(core_reg_query_value(key, u"NITZUpdateTime", nullptr, nullptr, data, &size),
              ERROR_INVALID_HANDLE)
        << "a closed handle does not name the key that reuses its slot";
    EXPECT_EQ(core_reg_close_key(reused), ERROR_SUCCESS);
    // The predefined roots can be closed without having been opened.
    EXPECT_EQ(core_reg_close_key(HKEY_CURRENT_USER), ERROR_SUCCESS);
    // `key` is closed by now, so this also fixes the order of the checks: the missing size is
    // reported before the bad handle.
    EXPECT_EQ(core_reg_query_value(key, u"x", nullptr, nullptr, data, nullptr),
              ERROR_INVALID_PARAMETER)
        << "a buffer without its size";
}

TEST_F(RegistryQuery, FlushChecksTheHandle) {
    EXPECT_EQ(core_reg_flush_key(HKEY_CURRENT_USER), ERROR_SUCCESS);
    EXPECT_EQ(core_reg_flush_key(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    core_hkey key = open(u"ControlPanel\\Time");
    EXPECT_EQ(core_reg_flush_key(key), ERROR_SUCCESS);
    core_reg_close_key(key);
}

TEST_F(RegistryQuery, KeyRemovedWhileOpen) {
    core_hkey key = open(u"ControlPanel\\Time");
    reg_path path;
    std::string error;
    ASSERT_TRUE(parse_reg_path("HKCU\\ControlPanel", path, error));
    // Removes the parent, and "Time" goes with it, through the same connection that the open
    // handle uses.
    ASSERT_EQ(with_attached_hive([&](hive& h) { return h.remove_key(path); }), ERROR_SUCCESS);
    uint32_t size = 4, value = 9;
    // The handle itself stays valid after the removal: the query reports a missing file rather
    // than an invalid handle, leaves the 9 in place, and the close still succeeds.
    EXPECT_EQ(core_reg_query_value(key, u"NITZUpdateTime", nullptr, nullptr,
                                   reinterpret_cast<uint8_t*>(&value), &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(value, 9u);
    EXPECT_EQ(core_reg_close_key(key), ERROR_SUCCESS);
}

TEST(RegistryQueryNoHive, EverythingIsAbsentAndNothingIsMade) {
    const std::string dir = test::temp_dir("zel-reg-none");
    host_reattach(dir.c_str());
    core_hkey key = nullptr;
    EXPECT_EQ(core_reg_open_key(HKEY_CURRENT_USER, u"ControlPanel\\Time", 0, KEY_ALL_ACCESS, &key),
              ERROR_FILE_NOT_FOUND);
    // With no hive there is nothing to flush, and that counts as success.
    EXPECT_EQ(core_reg_flush_key(HKEY_CURRENT_USER), ERROR_SUCCESS);
    uint32_t size = 4;
    EXPECT_EQ(core_reg_query_value(HKEY_CURRENT_USER, u"x", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    struct stat st {};
    EXPECT_NE(stat((dir + "/hive.db").c_str(), &st), 0) << "no hive is made by a reader";

    // A hive that appears later (the first boot) is found.
    std::string error;
    // The text lies in the directory itself, not in an "etc" below it, because the next call names
    // `dir` as the place to seed from as well.
    test::write_file(dir + "/default.reg", "[HKCU\\ControlPanel\\Time]\n");
    ASSERT_TRUE(hive_open_or_seed(dir, dir, error)) << error;
    // Succeeds without another host_reattach, so the earlier failure to find a hive must not be
    // remembered.
    EXPECT_EQ(core_reg_open_key(HKEY_CURRENT_USER, u"ControlPanel\\Time", 0, 0, &key),
              ERROR_SUCCESS);
    EXPECT_EQ(core_reg_close_key(key), ERROR_SUCCESS);
    attached_hive_close();
    host_reattach("/nonexistent-handset");
    test::remove_tree(dir);
}

TEST(RegistryQueryNoHive, CorruptHiveIsReported) {
    const std::string dir = test::temp_dir("zel-reg-bad");
    // A file that exists but is no database; the result must differ from that of an absent hive.
    test::write_file(dir + "/hive.db", std::string(4096, 'x'));
    host_reattach(dir.c_str());
    core_hkey key = nullptr;
    EXPECT_EQ(core_reg_open_key(HKEY_CURRENT_USER, u"ControlPanel", 0, 0, &key), ERROR_BADDB);
    EXPECT_EQ(core_reg_flush_key(HKEY_CURRENT_USER), ERROR_BADDB);
    // Neither call may repair, reseed or truncate the damaged file: it must still hold the same
    // 4096 bytes.
    EXPECT_EQ(test::read_file(dir + "/hive.db"), std::string(4096, 'x'));
    host_reattach("/nonexistent-handset");
    test::remove_tree(dir);
}

} // namespace
} // namespace zel
