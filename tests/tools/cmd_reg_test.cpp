// zeltime reg as a user runs it: on a handset directory's hive, booted or
// not; every refused command leaves the hive as it was.
#include "platform/registry_test_support.h"
#include "support/run_zeltime.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

using test::run_zeltime;

class CmdReg : public testing::Test {
  protected:
    test::run_result reg(std::vector<std::string> args) {
        args.insert(args.begin(), "reg");
        return run_zeltime(d.dir, args);
    }
    std::string everything() { // the whole tree as JSON, key by key
        std::string out;
        for (const char* key : {"HKLM", "HKLM\\K", "HKCU", "HKCU\\ControlPanel\\Time"})
            out += reg({"list", "--json", key}).out;
        return out;
    }

    test::hive_dir d{"[HKCU\\ControlPanel\\Time]\n\"NITZUpdateTime\"=dword:1\n"};
};

TEST_F(CmdReg, SetThenGet) {
    const struct {
        std::vector<std::string> set;
        const char* name;
        const char* printed;
    } cases[] = {
        {{"--dword", "4294967295"}, "D", "4294967295\n"},
        {{"--dword", "0x10"}, "D", "16\n"},
        {{"--sz", "h\xC3\xA9llo"}, "S", "h\xC3\xA9llo\n"},
        {{"--binary", "01,2,ff"}, "B", "01,02,ff\n"},
        {{"--binary", "0a0B"}, "B", "0a,0b\n"},
        {{"07"}, "B", "07\n"}, // an existing value keeps its type
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"set", "HKLM\\K\\Sub", c.name};
        args.push_back(c.set.back());
        if (c.set.size() > 1)
            args.push_back(c.set.front());
        const auto set = reg(args);
        EXPECT_EQ(set.status, 0) << set.err;
        const auto got = reg({"get", "HKEY_LOCAL_MACHINE\\k\\SUB", c.name});
        EXPECT_EQ(got.status, 0) << got.err;
        EXPECT_EQ(got.out, c.printed);
    }
    const auto json = reg({"get", "--json", "HKCU\\ControlPanel\\Time", "NITZUpdateTime"});
    EXPECT_EQ(json.out,
              "{\"name\":\"NITZUpdateTime\",\"type\":\"dword\",\"size\":4,\"value\":1}\n");
}

TEST_F(CmdReg, RefusedCommandsChangeNothing) {
    test::write_file(d.dir + "/bad.reg", "[HKLM\\K]\n\"A\"=dword:1\n\"B\"=dword:1x\n");
    // A malformed argument (a .reg file that cannot be read whole among
    // them) is a usage error (2); what the hive refuses, 1.
    // Keys in errors are shown escaped, their backslashes doubled.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"set", "HKLM\\K", "New", "5"}, 2, "give its type"},
        {{"set", "HKCU\\ControlPanel\\Time", "NITZUpdateTime", "4294967296"}, 2, "32 bits"},
        {{"set", "HKLM\\K", "B", "0x1g", "--binary"}, 2, "hex bytes"},
        {{"set", "HKLM\\K", "B", "012", "--binary"}, 2, "odd number"},
        {{"set", "HKU\\K", "N", "1", "--dword"}, 2, "unknown root"},
        {{"set", "HKLM\\\\K", "N", "1", "--dword"}, 2, "empty key name"},
        {{"get", "HKCU\\ControlPanel\\Time", "Nothing"}, 1, "no value 'Nothing'"},
        {{"delete", "HKLM\\Nothing"}, 1, "no key HKEY_LOCAL_MACHINE\\\\Nothing"},
        {{"delete", "HKLM"}, 1, "root key cannot be deleted"},
        {{"flush", "HKLM\\Nothing"}, 1, "no key"},
        {{"import", d.dir + "/bad.reg"}, 2, "bad.reg:3: "},
        {{"import", d.dir + "/missing.reg"}, 2, "missing.reg"},
    };
    const std::string before = everything();
    for (const auto& c : cases) {
        const auto r = reg(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << ": " << r.err;
        EXPECT_EQ(test::line_count(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(everything(), before);
}

TEST_F(CmdReg, ImportListDeleteFlush) {
    test::write_file(d.dir + "/more.reg", "[HKLM\\K\\A]\n\"S\"=\"x\"\n\"M\"=multi_sz:\"a\",\"b\"\n"
                                          "[HKLM\\K\\B]\n");
    ASSERT_EQ(reg({"import", d.dir + "/more.reg"}).status, 0);
    EXPECT_EQ(reg({"list", "HKLM\\K"}).out, "A\\\nB\\\n");
    EXPECT_EQ(reg({"list", "HKLM\\K\\A"}).out,
              "\"M\"=hex(7):61,00,00,00,62,00,00,00,00,00\n\"S\"=\"x\"\n");
    EXPECT_EQ(reg({"delete", "HKLM\\K\\A", "S"}).status, 0);
    EXPECT_EQ(reg({"delete", "HKLM\\K\\B"}).status, 0);
    EXPECT_EQ(reg({"list", "HKLM\\K"}).out, "A\\\n");
    EXPECT_EQ(reg({"flush", "HKEY_LOCAL_MACHINE"}).status, 0);
}

TEST(CmdRegNoHive, SaysThereIsNone) {
    test::hive_dir d("", false);
    const auto r = run_zeltime(d.dir, {"reg", "get", "HKCU\\ControlPanel\\Time", "x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no registry hive in " + d.dir), std::string::npos) << r.err;
}

} // namespace
} // namespace zel
