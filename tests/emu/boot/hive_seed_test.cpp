// The hive at boot: made once from etc/*.reg, checked at every later boot,
// and reported, never replaced, when it is damaged.
#include "emu/boot/hive_seed.h"
#include "emu/registry/registry_hive.h"
#include "emu/registry/registry_text.h"
#include "platform/registry_test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace zel {
namespace {

using test::hive_dir;
using test::read_file;
using test::write_file;

// The checks here do not stop the test, because a function that returns a value cannot use ASSERT.
// After a failed lookup the caller goes on with a default value, and its own comparison is then
// likely to fail too.
reg_value value_at(hive& h, const char* key, const char* name) {
    reg_path path;
    std::string why;
    EXPECT_TRUE(parse_reg_path(key, path, why)) << why;
    reg_key_id id = 0;
    reg_value v;
    EXPECT_EQ(h.find(path, id), ERROR_SUCCESS) << key;
    EXPECT_EQ(h.get(id, name, v), ERROR_SUCCESS) << key << " " << name;
    return v;
}

// The bytes are stored lowest first: dword(16) is 10 00 00 00 in hex, and 0x0102 would be 02 01 00
// 00.
reg_value dword(uint32_t n) {
    return {REG_DWORD,
            {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
             static_cast<uint8_t>(n >> 24)}};
}

// The bytes come from the registry code's own sz_bytes, so an expected string has the stored form
// without spelling it out here.
reg_value sz(const char* text) {
    reg_value v{REG_SZ, {}};
    sz_bytes(text, v.data);
    return v;
}

std::unique_ptr<hive> open_hive(const std::string& dir) {
    uint32_t code = 0;
    std::string error;
    auto h = hive::open(dir, code, error);
    EXPECT_TRUE(h) << error;
    return h;
}

// Tests that pass false to hive_dir make the hive themselves; those that leave it out find it
// already made. The two files set the same value N, so the result tells which was applied last,
// while Only shows that a later file adds to the earlier one and does not replace it.
TEST(HiveSeed, FirstBootAppliesEveryRegFileInNameOrder) {
    hive_dir d("[HKLM\\A]\n\"N\"=dword:1\n\"Only\"=\"a\"\n", false);
    write_file(d.dir + "/etc/later.reg", "[HKLM\\A]\n\"N\"=dword:2\n");
    write_file(d.dir + "/etc/notes.txt", "not a registry file");
    std::string error;
    ASSERT_TRUE(hive_open_or_seed(d.dir, d.dir + "/etc", error)) << error;

    auto h = open_hive(d.dir);
    EXPECT_EQ(value_at(*h, "HKLM\\A", "N"), dword(2)) << "later.reg comes after default.reg";
    EXPECT_EQ(value_at(*h, "HKLM\\A", "Only"), sz("a"));
    struct stat st {};
    ASSERT_EQ(stat(d.file().c_str(), &st), 0);
    // Read and write for the owner and nothing for anyone else; the mask drops the file type bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(stat((d.file() + ".seed").c_str(), &st), 0) << "no temporary file is left";
}

// Made in memory and written whole: the file must still be a sound hive in
// write-ahead-log mode, which is what lets readers and a writer of
// different processes go on side by side.
TEST(HiveSeed, ASeededHiveIsSoundAndInWriteAheadLogMode) {
    hive_dir d("[HKLM\\A]\n\"N\"=dword:1\n");
    const std::string bytes = read_file(d.file());
    // The header of an SQLite file is 100 bytes long, and the two version bytes checked next lie
    // inside it.
    ASSERT_GE(bytes.size(), 100u);
    EXPECT_EQ(bytes[18], 2) << "the file format's write version: write-ahead log";
    EXPECT_EQ(bytes[19], 2) << "the file format's read version: write-ahead log";
    auto h = open_hive(d.dir);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->check(), ERROR_SUCCESS) << h->error();
    EXPECT_EQ(value_at(*h, "HKLM\\A", "N"), dword(1));
}

TEST(HiveSeed, LaterBootKeepsWhatWasWritten) {
    hive_dir d("[HKCU\\ControlPanel\\Time]\n\"NITZUpdateTime\"=dword:1\n");
    reg_path key;
    std::string error;
    ASSERT_TRUE(parse_reg_path("HKCU\\ControlPanel\\Time", key, error));
    // The hive opened here is a temporary, closed at the end of the statement, so the boot below
    // finds the changed value in the file and no other handle open on it.
    ASSERT_EQ(open_hive(d.dir)->set(key, "NITZUpdateTime", dword(0)), ERROR_SUCCESS);
    // The new default file names a different value, so applying it again would show as a second
    // entry in the listing.
    write_file(d.dir + "/etc/default.reg", "[HKCU\\ControlPanel\\Time]\n\"Other\"=dword:5\n");

    ASSERT_TRUE(hive_open_or_seed(d.dir, d.dir + "/etc", error)) << error;
    reg_listing l;
    ASSERT_EQ(open_hive(d.dir)->list(key, l), ERROR_SUCCESS);
    // An ASSERT, because the next line reads the first element.
    ASSERT_EQ(l.values.size(), 1u) << "the default registry is not applied again";
    EXPECT_EQ(l.values[0].value, dword(0));
}

TEST(HiveSeed, RegFileErrorMakesNoHive) {
    hive_dir d("REGEDIT4\n[HKLM\\A]\n\"N\"=dword:xyz\n", false);
    write_file(d.dir + "/etc/a_first.reg", "[HKLM\\B]\n\"M\"=dword:1\n");
    std::string error;
    EXPECT_FALSE(hive_open_or_seed(d.dir, d.dir + "/etc", error));
    EXPECT_NE(error.find("/etc/default.reg:3: "), std::string::npos) << error;
    struct stat st {};
    EXPECT_NE(stat(d.file().c_str(), &st), 0) << "no hive is made from a bad default registry";
}

TEST(HiveSeed, MissingEtcDirectoryIsReported) {
    hive_dir d("", false);
    std::string error;
    EXPECT_FALSE(hive_open_or_seed(d.dir, d.dir + "/no-such-etc", error));
    EXPECT_NE(error.find("no-such-etc"), std::string::npos) << error;
}

// A real hive with one page of it overwritten.
void damage_a_page(const std::string& dir, const std::string& file) {
    reg_path key;
    std::string error;
    parse_reg_path("HKLM\\Big", key, error);
    {
        // The inner block closes the hive before its file is read below. In write-ahead-log mode,
        // recent changes may still lie in a separate log file until the last connection closes.
        auto h = open_hive(dir);
        for (int i = 0; i < 200; ++i)
            h->set(key, "value" + std::to_string(i), sz("some text to fill a few pages"));
    }
    std::string bytes = read_file(file);
    // More than 12288 bytes means that the third block of 4096 exists in full. An ASSERT in a
    // helper leaves just the helper, but the failure is still recorded for the test.
    ASSERT_GT(bytes.size(), 3 * 4096u);
    // Overwrites bytes 8192 to 8391, the start of the third block. The SQLite header in the first
    // block stays intact, so the file still looks like a database and the damage shows only when
    // its pages are examined.
    for (size_t i = 2 * 4096; i < 2 * 4096 + 200; ++i)
        bytes[i] = '\x5A';
    write_file(file, bytes);
}

// The result is a sound SQLite file without the hive's tables, so SQLite has nothing to complain
// of and the hive code has to recognise it as foreign.
void foreign_database(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE t (x); INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

TEST(HiveSeed, DamagedHiveIsReportedWithItsPathAndKept) {
    struct damage {
        const char* reading;
        std::function<void(const hive_dir&)> apply;
    };
    const damage cases[] = {
        {"text that is not a database",
         [](const hive_dir& d) { write_file(d.file(), std::string(8192, 'x')); }},
        {"an empty file", [](const hive_dir& d) { write_file(d.file(), ""); }},
        {"another program's database",
         [](const hive_dir& d) {
             // Without the removal SQLite would open the existing hive and add a table to it, and
             // the file would still be a hive.
             std::remove(d.file().c_str());
             foreign_database(d.file());
         }},
        {"a page of the hive overwritten",
         [](const hive_dir& d) { damage_a_page(d.dir, d.file()); }},
    };
    for (const damage& c : cases) {
        SCOPED_TRACE(c.reading);
        hive_dir d("[HKLM\\A]\n\"N\"=dword:1\n");
        c.apply(d);
        // Read after the damage is done, so the comparison at the end shows that the refused boot
        // changed no byte of the file.
        const std::string before = read_file(d.file());
        std::string error;
        EXPECT_FALSE(hive_open_or_seed(d.dir, d.dir + "/etc", error));
        EXPECT_NE(error.find(d.file()), std::string::npos) << error;
        EXPECT_EQ(read_file(d.file()), before) << "the damaged hive is left as it was";
    }
}

TEST(HiveSeed, DefaultRegistryHoldsTheBuiltInDriversAndTimeSettings) {
    // Seeds from the etc folder of the source tree and not from the test's own, so a change to the
    // shipped defaults must be matched in the table below.
    hive_dir d("", false);
    std::string error;
    ASSERT_TRUE(hive_open_or_seed(d.dir, ZEL_SOURCE_DIR "/etc", error)) << error;
    auto h = open_hive(d.dir);
    const struct {
        const char* key;
        const char* name;
        reg_value value;
    } expected[] = {
        {"HKLM\\Drivers\\BuiltIn\\Smem", "Dll", sz("smd_driver.dll")},
        {"HKLM\\Drivers\\BuiltIn\\Smem", "Prefix", sz("SMD")},
        {"HKLM\\Drivers\\BuiltIn\\ZelTime", "Dll", sz("zel_time.dll")},
        {"HKLM\\Drivers\\BuiltIn\\ZelTime", "Prefix", sz("TMS")},
        {"HKLM\\Drivers\\BuiltIn\\ZelTime", "Order", dword(16)},
        {"HKLM\\Drivers\\BuiltIn\\ZelTime", "Index", dword(1)},
        {"HKCU\\ControlPanel\\Time", "UseGsmNetworkTime", dword(0)},
        {"HKCU\\ControlPanel\\Time", "AppsToModemTimeOffset", dword(0)},
        {"HKCU\\ControlPanel\\Time", "NITZUpdateTime", dword(1)},
    };
    for (const auto& e : expected)
        EXPECT_EQ(value_at(*h, e.key, e.name), e.value) << e.key << " " << e.name;
    // The first byte is the lowest one, which is the whole number for an order below 256. It is
    // compared with 16, the order the table above expects for ZelTime.
    const uint32_t smem_order = value_at(*h, "HKLM\\Drivers\\BuiltIn\\Smem", "Order").data[0];
    EXPECT_LT(smem_order, 16u) << "the shared-memory driver loads before the time service";
}

} // namespace
} // namespace zel
