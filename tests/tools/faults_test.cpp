// Faults a handset survives, driven from outside as a user would.
#include "support/child_process.h"
#include "support/handset_fixture.h"
#include "support/run_zeltime.h"

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using zel::test::run_zeltime;

// The command line of process `pid`, empty when it has none or is gone. Read
// with read(2): a process that ends while its file is read fails the read
// with ESRCH, which a stream turns into an exception.
std::string cmdline_of(const char* pid) {
    std::string text;
    const int fd = open((std::string("/proc/") + pid + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    close(fd);
    return text;
}

// Whether a process runs `program` with `--handset dir` among its arguments.
bool runs_for(const char* program, const std::string& dir) {
    DIR* proc = opendir("/proc");
    bool found = false;
    while (dirent* e = proc ? readdir(proc) : nullptr) {
        const std::string cmdline = cmdline_of(e->d_name);
        found = found ||
                (cmdline.find(program) != std::string::npos &&
                 cmdline.find(std::string("--handset") + '\0' + dir + '\0') != std::string::npos);
    }
    if (proc)
        closedir(proc);
    return found;
}

// The device manager starts beside the board and goes on only once the
// hive is seeded and the board is up: a boot that fails at either says why,
// and none of the handset's processes outlives it.
TEST(Faults, ABootThatFailsSaysWhyAndLeavesNoProcessBehind) {
    const struct {
        const char* reading;
        std::function<void(const std::string&)> damage;
        std::string said;
    } cases[] = {
        {"a damaged hive",
         [](const std::string& dir) {
             std::ofstream(dir + "/hive.db", std::ios::trunc) << std::string(8192, 'x');
         },
         "registry hive "},
        {"a board that cannot open its control socket",
         [](const std::string& dir) { mkdir((dir + "/board.sock").c_str(), 0700); },
         "cannot listen on "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reading);
        const std::string dir = zel::test::temp_dir("zel-faults");
        ASSERT_EQ(run_zeltime(dir, {"boot", "--manual-clock"}).status, 0);
        ASSERT_EQ(run_zeltime(dir, {"halt"}).status, 0);
        c.damage(dir);
        const auto boot = run_zeltime(dir, {"boot", "--manual-clock"});
        EXPECT_EQ(boot.status, 1);
        EXPECT_NE(boot.err.find(c.said + dir), std::string::npos) << boot.err;
        EXPECT_NE(run_zeltime(dir, {"status"}).out.find("running: no"), std::string::npos);
        EXPECT_TRUE(zel::test::eventually([&] {
            return !runs_for("zel-devmgr", dir) && !runs_for("zel-board", dir);
        })) << "a process of the handset is left running";
        run_zeltime(dir, {"halt"});
        zel::test::remove_tree(dir);
    }
}

TEST(Faults, ADeviceManagerKilledIsShownAndAHaltAndBootBringTheHandsetBack) {
    const std::string dir = zel::test::temp_dir("zel-faults");
    ASSERT_EQ(run_zeltime(dir, {"boot", "--manual-clock"}).status, 0);
    ASSERT_EQ(run_zeltime(dir, {"reg", "set", "HKCU\\ControlPanel\\Time", "UseGsmNetworkTime", "7",
                                "--dword"})
                  .status,
              0);
    EXPECT_NE(run_zeltime(dir, {"status"}).out.find("device manager: yes"), std::string::npos);
    std::ifstream pid_file(dir + "/devmgr.pid");
    pid_t pid = 0;
    pid_file >> pid;
    ASSERT_GT(pid, 0);
    kill(pid, SIGKILL);
    EXPECT_TRUE(zel::test::eventually([&] {
        return run_zeltime(dir, {"status"}).out.find("device manager: no") != std::string::npos;
    }));
    EXPECT_EQ(run_zeltime(dir, {"get", "--secs"}).status, 0) << "time queries still answer";
    EXPECT_EQ(run_zeltime(dir, {"halt"}).status, 0);
    ASSERT_EQ(run_zeltime(dir, {"boot", "--manual-clock"}).status, 0);
    EXPECT_EQ(run_zeltime(dir, {"reg", "get", "HKCU\\ControlPanel\\Time", "UseGsmNetworkTime"}).out,
              "7\n")
        << "the registry is intact";
    EXPECT_NE(run_zeltime(dir, {"status"}).out.find("device manager: yes"), std::string::npos);
    run_zeltime(dir, {"halt"});
    zel::test::remove_tree(dir);
}

} // namespace
