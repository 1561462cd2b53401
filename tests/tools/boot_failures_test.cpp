// Boots that cannot bring the time service up. On a disk with no room for
// what a boot writes (the modules of the library directory, the registry
// hive's seed, the processes' pid files and the log), and with a driver
// that the device manager cannot run, the boot fails with the reason and
// leaves no process of the handset behind, `status` never says that such a
// handset runs, and a boot once the cause is gone works.
#include "emu/process/handset_members.h"
#include "support/handset_fixture.h"
#include "support/run_zeltime.h"
#include "support/small_disk.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using zel::test::run_result;
using zel::test::run_zeltime;

// Nothing of the handset in `dir` runs, and `status` says so.
void expect_nothing_runs(const std::string& dir) {
    EXPECT_FALSE(zel::handset_running(dir));
    EXPECT_FALSE(zel::device_manager_running(dir));
    const run_result st = run_zeltime(dir, {"status"});
    EXPECT_NE(st.status, 0) << st.out;
    EXPECT_EQ(st.out.find("running: yes"), std::string::npos) << st.out;
}

void expect_boots(const std::string& dir) {
    const run_result r = run_zeltime(dir, {"boot", "--manual-clock"});
    ASSERT_EQ(r.status, 0) << r.err;
    const run_result st = run_zeltime(dir, {"status"});
    EXPECT_EQ(st.status, 0) << st.err;
    EXPECT_NE(st.out.find("startup phase: done"), std::string::npos) << st.out;
    EXPECT_EQ(run_zeltime(dir, {"halt"}).status, 0);
}

// A disk too small for the modules: the driver cannot be installed, so the
// time service cannot start and the boot must not say the handset is up.
TEST(BootFullDisk, ModulesThatDoNotFitFailTheBoot) {
    zel::test::small_disk disk(2);
    if (!disk.unavailable().empty()) {
        GTEST_SKIP() << disk.unavailable();
    }
    const std::string dir = disk.path() + "/handset";
    const run_result r = run_zeltime(dir, {"boot", "--manual-clock"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.err.find("cannot install"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("handset up"), std::string::npos) << r.out;
    expect_nothing_runs(dir);
    const run_result get = run_zeltime(dir, {"get"});
    EXPECT_NE(get.status, 0) << get.out;
    run_zeltime(dir, {"halt"});
}

// A handset that booted once on a disk that then filled up, but for a
// little room: what the next boot has to write anew. The modules are in
// place from the first boot (a later boot copies only what changed), so
// the boot's first write that does not fit fails it.
struct full_disk_case {
    const char* reading;
    const char* removed; // before the disk is filled
    size_t room_kb;      // left free
};

const full_disk_case kFullDiskCases[] = {
    {"no room for the board's pid file", nullptr, 0},
    {"a log to make and room for the pid file alone", "log", 4},
    {"room for the small files, not for the hive's seed", "hive.db", 16},
    {"room for a line of the log, not for the hive's seed", "hive.db", 4},
};

void PrintTo(const full_disk_case& c, std::ostream* os) {
    *os << c.reading;
}

class BootFullDisk : public ::testing::TestWithParam<full_disk_case> {};

TEST_P(BootFullDisk, FailsWithTheReasonAndLeavesNothingRunning) {
    zel::test::small_disk disk(zel::test::small_disk::room_for_a_handset());
    if (!disk.unavailable().empty()) {
        GTEST_SKIP() << disk.unavailable();
    }
    const std::string dir = disk.path() + "/handset";
    expect_boots(dir);
    if (GetParam().removed) {
        ASSERT_EQ(unlink((dir + "/" + GetParam().removed).c_str()), 0);
    }
    disk.fill(GetParam().room_kb);
    const run_result r = run_zeltime(dir, {"boot", "--manual-clock"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.err.find(dir), std::string::npos) << r.err; // names the file
    const bool why_said = r.err.find("No space left on device") != std::string::npos ||
                          r.err.find("disk is full") != std::string::npos;
    EXPECT_TRUE(why_said) << r.err;
    expect_nothing_runs(dir);
    disk.spill();
    expect_boots(dir);
    run_zeltime(dir, {"halt"});
}

INSTANTIATE_TEST_SUITE_P(Writes, BootFullDisk, ::testing::ValuesIn(kFullDiskCases));

TEST(BootDriverFailure, ADriverTheDeviceManagerCannotRunFailsTheBoot) {
    const std::string dir = zel::test::temp_dir("zel-boot-driver");
    expect_boots(dir);
    const char* key = "HKEY_LOCAL_MACHINE\\Drivers\\BuiltIn\\ZelTime";
    ASSERT_EQ(run_zeltime(dir, {"reg", "set", key, "Dll", "missing.dll", "--sz"}).status, 0);
    const run_result r = run_zeltime(dir, {"boot", "--manual-clock"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.err.find("missing.dll"), std::string::npos) << r.err;
    expect_nothing_runs(dir);
    ASSERT_EQ(run_zeltime(dir, {"reg", "set", key, "Dll", "zel_time.dll", "--sz"}).status, 0);
    expect_boots(dir);
    run_zeltime(dir, {"halt"});
    zel::test::remove_tree(dir);
}

} // namespace
