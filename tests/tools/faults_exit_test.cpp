// Work that went nowhere is never reported as done: with a process of the
// handset killed, or nothing there to take what a command hands over, the
// command says what is wrong, exits 1 and names the way out.
#include "emu/boot/handset_boot.h"
#include "support/child_process.h"
#include "support/cli_handset.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using zel::test::run_zeltime;

// The state a handset is brought to before the command under test runs. It is reached by booting
// and then killing at most one process, so the other one lives on.
enum class left { whole, board_only, device_manager_killed, board_killed };

struct exit_case {
    const char* reading;
    left handset;
    std::vector<std::string> args;
    // A fragment looked for anywhere in the error output, not the whole message.
    const char* says;
};

class FaultsExit : public zel::test::cli_handset {
  protected:
    void make(left how) {
        boot({}, how == left::board_only);
        // The condition handed over asks about the process that is killed: device_manager_running
        // here, handset_running for the board.
        if (how == left::device_manager_killed)
            kill_member("devmgr.pid", [&] { return !zel::device_manager_running(dir); });
        if (how == left::board_killed)
            kill_member("board.pid", [&] { return !zel::handset_running(dir); });
    }
    // SIGKILL cannot be caught, so the member gets no chance to shut down in order or tell the
    // other process.
    void kill_member(const std::string& pid_file, const std::function<bool()>& gone) {
        std::ifstream in(dir + "/" + pid_file);
        pid_t pid = 0;
        in >> pid;
        // A missing or unreadable pid file leaves 0 here, and kill(0, SIGKILL) would hit the
        // test's own process group.
        ASSERT_GT(pid, 0) << pid_file;
        kill(pid, SIGKILL);
        // kill() returns before the process has ended; a command run too early could still find it
        // alive.
        ASSERT_TRUE(zel::test::eventually(gone));
    }
};

TEST_F(FaultsExit, EachSaysWhatIsWrongExitsOneAndNamesTheWayOut) {
    const char* reboot = "`zeltime halt`, then `zeltime boot`";
    const exit_case cases[] = {
        {"network time with no radio layer registered",
         left::board_only,
         {"nitz", "--time", "2030-01-01 00:00:00"},
         "no radio interface layer has registered"},
        {"network time with the device manager dead",
         left::device_manager_killed,
         {"nitz", "--time", "2030-01-01 00:00:00"},
         "device manager of the handset"},
        {"set-time with the device manager dead",
         left::device_manager_killed,
         {"set-time", "2030-01-01 00:00:00"},
         "nothing hands the time to the modem"},
        {"a time event with the device manager dead",
         left::device_manager_killed,
         {"event", "TimeRegistryUpdatedEvent"},
         "has stopped"},
        {"status with the device manager dead",
         left::device_manager_killed,
         {"status"},
         "device manager of this boot has stopped"},
        {"boot with the device manager dead",
         left::device_manager_killed,
         {"boot", "--manual-clock"},
         "left half-running"},
        {"status with the board dead",
         left::board_killed,
         {"status"},
         "the board is not running, but a device manager"},
        {"boot with the board dead",
         left::board_killed,
         {"boot", "--manual-clock"},
         "left half-running"},
    };
    for (const exit_case& c : cases) {
        SCOPED_TRACE(c.reading);
        make(c.handset);
        const auto r = run_zeltime(dir, c.args);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_EQ(zel::test::line_count(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // With the board alone nothing has died, so naming the halt is enough; after a kill the
        // message must name both steps, halt then boot.
        EXPECT_NE(r.err.find(c.handset == left::board_only ? "`zeltime halt`" : reboot),
                  std::string::npos)
            << r.err;
        // The way out named works.
        for (std::vector<std::string> step :
             {std::vector<std::string>{"halt"}, {"boot", "--manual-clock"}, {"status"}}) {
            // The order matters: boot refuses a half-running handset, as two of the cases show, so
            // it can succeed only if halt has cleared what was left.
            const auto done = run_zeltime(dir, step);
            EXPECT_EQ(done.status, 0) << step[0] << ": " << done.err;
        }
        // The framework calls TearDown once per test, not per case, so each round ends its own
        // handset here.
        TearDown();
        // The next round, and the framework's own TearDown after the last one, start from an empty
        // name instead of the finished handset's directory.
        dir.clear();
    }
}

} // namespace
