// Faults a client and the registry survive: a handset halted and booted
// again under a client that keeps the library loaded, and a writer killed
// in the middle of registry writes.
#include "emu/plumbing/attach_state.h"
#include "emu/registry/registry_hive.h"
#include "support/handset_fixture.h"
#include "support/handset_hive.h"
#include "support/run_zeltime.h"
#include "zel_time.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using zel::test::run_zeltime;

// The client keeps the mapping of the handset it attached to. Halting
// unlinks that segment, so the client goes on answering from the dead
// handset's record (its counter holds) and whatever it writes stays there:
// the next handset in the same directory starts from zero, untouched.
TEST(StaleClient, AHandsetBootedAgainNeverSeesAnOldClientsWrites) {
    zel::test::handset board;
    board.set_count(32768 * 5);
    EXPECT_EQ(time_get_secs(), 5u);
    std::string error;
    ASSERT_TRUE(zel::handset_halt(board.dir(), error)) << error;
    zel::boot_request again;
    again.board = zel::test::handset::manual();
    again.board.dir = board.dir();
    again.bin_dir = ZEL_BIN_DIR;
    ASSERT_TRUE(zel::handset_boot(again, error)) << error;
    EXPECT_EQ(time_get_secs(), 5u) << "the old record, held";
    const time_stamp far{0, 0x1000};
    time_tod_set_apps_bases(0, &far);
    EXPECT_EQ(run_zeltime(board.dir(), {"get", "--stamp"}).out, "0x0000000000000000\n");
    EXPECT_EQ(run_zeltime(board.dir(), {"notices"}).out, "");
}

// The same client is told, when it asks, that its handset is gone, and
// first that it was halted; status shows the boot a client can compare.
TEST(StaleClient, IsToldThatItsHandsetIsGone) {
    zel::test::handset board;
    EXPECT_EQ(zel::attach_state_now().state, zel::attach_state::attached);
    const std::string first_boot = run_zeltime(board.dir(), {"status"}).out;
    std::string error;
    ASSERT_TRUE(zel::handset_halt(board.dir(), error)) << error;
    zel::attach_report a = zel::attach_state_now();
    EXPECT_EQ(a.state, zel::attach_state::gone);
    EXPECT_NE(a.why.find("was halted"), std::string::npos) << a.why;
    zel::boot_request again;
    again.board = zel::test::handset::manual();
    again.board.dir = board.dir();
    again.bin_dir = ZEL_BIN_DIR;
    ASSERT_TRUE(zel::handset_boot(again, error)) << error;
    a = zel::attach_state_now();
    EXPECT_EQ(a.state, zel::attach_state::gone);
    EXPECT_NE(a.why.find("booted anew since (boot "), std::string::npos) << a.why;
    EXPECT_NE(a.why.find("start it again"), std::string::npos) << a.why;
    const std::string second_boot = run_zeltime(board.dir(), {"status"}).out;
    const auto boot_of = [](const std::string& status) {
        const size_t at = status.find("boot id: ");
        return at == std::string::npos ? std::string() : status.substr(at, 25);
    };
    EXPECT_FALSE(boot_of(first_boot).empty()) << first_boot;
    EXPECT_NE(boot_of(first_boot), boot_of(second_boot));
}

TEST(RegistryKill, AWriterKilledMidWritesLeavesASoundHiveWithEveryReturnedWrite) {
    const std::string dir = zel::test::temp_dir("zel-regkill");
    { zel::test::handset_hive seed(dir); }
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t writer = fork();
    if (writer == 0) {
        zel::test::handset_hive h(dir);
        for (uint32_t i = 0;; ++i) {
            h.set_dword("HKCU\\Stress", "v" + std::to_string(i), i);
            if (write(report[1], &i, sizeof i) != sizeof i)
                _exit(1);
        }
    }
    close(report[1]);
    uint32_t last = 0, got;
    while (last < 200 && read(report[0], &got, sizeof got) == sizeof got)
        last = got;
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    while (read(report[0], &got, sizeof got) == sizeof got)
        last = got; // reported before it died
    close(report[0]);
    uint32_t code;
    std::string error;
    auto hive = zel::hive::open(dir, code, error);
    ASSERT_TRUE(hive) << error;
    EXPECT_EQ(hive->check(), 0u) << hive->error();
    zel::reg_key_id key;
    ASSERT_EQ(hive->find(zel::reg_path{zel::kRootCurrentUser, {"Stress"}}, key), 0u);
    for (uint32_t i = 0; i <= last; ++i) {
        zel::reg_value v;
        ASSERT_EQ(hive->get(key, "v" + std::to_string(i), v), 0u) << "lost write " << i;
        EXPECT_EQ(v.data.size(), 4u);
    }
    zel::test::remove_tree(dir);
}

} // namespace
