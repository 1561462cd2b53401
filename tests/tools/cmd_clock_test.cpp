// zeltime boot, clock, ticks, status and halt, as a user runs them.
#include "support/cli_handset.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using zel::test::run_zeltime;

// Runs the built program against handsets with a held clock and checks the count, its wrap at
// 2^32, the choice of handset and the messages. Each command is a process of its own, so what one
// sets and another prints has passed through the running handset. Tests on the first fixture find
// a handset already booted, while the others boot their own when the starting count or the
// directory matters. A halt comes before the directory is removed.
class ZeltimeClock : public zel::test::cli_handset {
  protected:
    void SetUp() override { boot({}, false); }
};

TEST_F(ZeltimeClock, AWrapIsTwoCommandsAway) {
    // 4294967040 is 0xFFFFFF00, 256 ticks short of 2^32, so an advance of 512 leaves the count at
    // 256.
    ok({"clock", "set", "4294967040"});
    ok({"clock", "advance", "512"});
    EXPECT_EQ(ok({"ticks"}), "256\n");
    // Elapsed is the count minus the given start, modulo 2^32: 256 - 0xFFFFFF00 = 512.
    EXPECT_EQ(ok({"ticks", "--elapsed", "0xFFFFFF00"}), "512\n");
    // 512 ticks are exactly 15,625 microseconds; the expected 15600 is that figure cut to a
    // coarser step, not a typing slip.
    EXPECT_EQ(ok({"ticks", "--elapsed", "0xFFFFFF00", "--unit", "usec"}), "15600\n");
}

// A set that moves the count down (modulo 2^32) is, for the time service,
// nearly 2^32 ticks run: it says so in one line, with the boot that keeps
// time whole; one that moves it up says nothing.
class ZeltimeClockBoot : public zel::test::cli_handset {};

TEST_F(ZeltimeClockBoot, ACountSetDownSaysHowFarTheTimeOfDayJumps) {
    boot({"--count", "100"});
    // The cases run in order on one handset, each starting from the count the one before left:
    // 100, 200, 150, 4294967040.
    const struct {
        const char* to;
        const char* said; // "" for nothing
    } cases[] = {
        {"200", ""},
        {"150", "zeltime: note: the count went down by 50 ticks, which the time service reads as "
                "4294967246 ticks (36.4 h) run: its time of day jumps that far ahead; to start at "
                "150 with time kept whole, boot with `zeltime boot --count 150`\n"},
        {"4294967040", "zeltime: note: the count went down by 406 ticks, which the time service "
                       "reads as 4294966890 ticks (36.4 h) run: its time of day jumps that far "
                       "ahead; to start at 4294967040 with time kept whole, boot with `zeltime "
                       "boot --count 4294967040`\n"},
        {"4294967040", ""},
    };
    // Up or down is judged modulo 2^32, not by size. From 200 to 150 is 50 down, read as 2^32 - 50
    // = 4294967246 ticks run. From 150 to 4294967040 the number grows, yet the step is 4294966890,
    // which is 406 short of 2^32, so it counts as 406 down. Setting the same count again moves
    // nothing and says nothing.
    for (const auto& c : cases) {
        auto r = run_zeltime(dir, {"clock", "set", c.to});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.said) << c.to;
    }
}

TEST_F(ZeltimeClockBoot, AWrapFromTheBootsCountIsOneAdvanceAway) {
    // Booting at the high count replaces the `clock set` of the two-command way, and that set
    // would have printed the note about a count that went down.
    boot({"--count", "4294967040"});
    ok({"clock", "advance", "512"});
    EXPECT_EQ(ok({"ticks"}), "256\n");
    EXPECT_EQ(ok({"ticks", "--elapsed", "0xFFFFFF00"}), "512\n");
}

TEST_F(ZeltimeClock, HandsetOptionAfterTheSubcommandNamesTheHandset) {
    ok({"clock", "set", "0x8000"});
    // The directory run_zeltime is given has no handset, so a right answer shows that the option
    // after the subcommand wins over it. 0x8000 is 32768 ticks, one second.
    auto r = run_zeltime("/nonexistent", {"ticks", "--handset", dir});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "32768\n");
    EXPECT_EQ(ok({"ticks", "--ms"}), "1000\n");
}

// --handset reaches the library in the same process: the program is not
// started a second time with the directory in its environment, which
// /proc shows as the environment it was started with.
TEST_F(ZeltimeClock, HandsetOptionCostsNoSecondStart) {
    const int null_fd = open("/dev/null", O_WRONLY);
    // The variable is left out of the child's environment, so finding it there later could only
    // mean a second start. `log -f` keeps running, which leaves a live process to look at.
    const pid_t pid = zel::test::spawn_zeltime({{"ZEL_HANDSET", std::nullopt}},
                                               {"--handset", dir, "log", "-f"}, null_fd, null_fd);
    ASSERT_GT(pid, 0);
    // Gives the program time to get past its start, where a second start would happen, before its
    // environment is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ");
    const std::string environ_text{std::istreambuf_iterator<char>(in), {}};
    // Only after the read: once the process has ended and been waited for, its /proc entry is
    // gone.
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    close(null_fd);
    // Without this a failed read would pass the next check, since an empty text holds no variable
    // either.
    EXPECT_FALSE(environ_text.empty());
    EXPECT_EQ(environ_text.find("ZEL_HANDSET="), std::string::npos);
}

TEST_F(ZeltimeClock, BadInputIsOneLineOfErrorAndChangesNothing) {
    ok({"clock", "set", "1000"});
    // 4294967296 is 2^32, one past the largest count. The others cover a sign, trailing text, a
    // prefix without digits, an empty argument and an unknown unit.
    const std::vector<std::vector<std::string>> bad = {
        {"clock", "set", "4294967296"},
        {"clock", "set", "-1"},
        {"clock", "set", "12abc"},
        {"clock", "advance", "0x"},
        {"clock", "set", ""},
        {"ticks", "--elapsed", "x"},
        {"ticks", "--elapsed", "1", "--unit", "weeks"},
    };
    for (const auto& args : bad) {
        auto r = run_zeltime(dir, args);
        EXPECT_NE(r.status, 0) << args[1] << " " << args.back();
        // At least one line, since these cases include option errors; the single-line rule is
        // checked below on a number out of range.
        EXPECT_GE(zel::test::line_count(r.err), 1);
    }
    auto r = run_zeltime(dir, {"clock", "set", "99999999999"});
    EXPECT_EQ(zel::test::line_count(r.err), 1) << r.err;
    // The count set at the start is still there, so none of the refused commands changed it.
    EXPECT_EQ(ok({"ticks"}), "1000\n");
}

TEST_F(ZeltimeClock, ASecondBootIsRefusedAndStatusSaysWhatRuns) {
    auto again = run_zeltime(dir, {"boot"});
    EXPECT_EQ(again.status, 1);
    // The command to type names the handset, however this command line did.
    const std::string said = "zeltime: a handset already runs in " + dir +
                             "; halt it first with `zeltime --handset " + dir + " halt`\n";
    // Both boots must give the same text, although one gets the directory from run_zeltime and the
    // other from the option.
    EXPECT_EQ(again.err, said);
    auto named = run_zeltime("/nonexistent", {"--handset", dir, "boot", "--manual-clock"});
    EXPECT_EQ(named.err, said);
    ok({"clock", "disable"});
    const std::string status = ok({"status"});
    // The newline in front ties the match to the start of a line, and the two lines must stand
    // next to each other in this order.
    EXPECT_NE(status.find("\nclock mode: manual\nclock enabled: no\n"), std::string::npos)
        << status;
}

TEST(ZeltimeNoHandset, EveryCommandSaysNoHandsetRuns) {
    const std::string dir = zel::test::temp_dir("zel-cli-none");
    for (std::vector<std::string> args :
         {std::vector<std::string>{"ticks"}, {"status"}, {"clock", "show"}}) {
        auto r = run_zeltime(dir, args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_NE(r.err.find("no handset runs"), std::string::npos) << args[0] << ": " << r.err;
    }
    // Halting a stopped handset succeeds, and says there was nothing to halt.
    auto halt = run_zeltime(dir, {"halt"});
    // Unlike the commands above, which exit with 1, so a script can halt without first asking
    // whether anything runs.
    EXPECT_EQ(halt.status, 0) << halt.err;
    EXPECT_NE(halt.out.find("no handset runs in " + dir + "; nothing to halt"), std::string::npos)
        << halt.out;
    zel::test::remove_tree(dir);
}

// A directory a shell would split is named quoted in the command to type.
TEST(ZeltimeHalt, TheHaltToTypeQuotesTheDirectory) {
    // The space in the name is what forces the quotes; the plain directory in the test above is
    // printed without them.
    const std::string parent = zel::test::temp_dir("zel-cli-halt"), dir = parent + "/a b";
    ASSERT_EQ(run_zeltime(dir, {"boot", "--manual-clock", "--board-only"}).status, 0);
    const auto again = run_zeltime(dir, {"boot", "--manual-clock", "--board-only"});
    EXPECT_EQ(again.err, "zeltime: a handset already runs in " + dir +
                             "; halt it first with `zeltime --handset '" + dir + "' halt`\n");
    run_zeltime(dir, {"halt"});
    zel::test::remove_tree(parent);
}

TEST(ZeltimeHalt, HaltRemovesTheSharedMemoryAndALaterBootStartsFromZero) {
    const std::string dir = zel::test::temp_dir("zel-cli-halt");
    ASSERT_EQ(run_zeltime(dir, {"boot", "--manual-clock", "--count", "7"}).status, 0);
    EXPECT_EQ(run_zeltime(dir, {"ticks"}).out, "7\n");
    EXPECT_EQ(run_zeltime(dir, {"halt"}).status, 0);
    // A halted handset must not answer from memory left behind: the count of 7 was readable just
    // before.
    EXPECT_NE(run_zeltime(dir, {"ticks"}).status, 0);
    ASSERT_EQ(run_zeltime(dir, {"boot", "--manual-clock"}).status, 0);
    EXPECT_EQ(run_zeltime(dir, {"ticks", "--ms"}).out, "0\n");
    run_zeltime(dir, {"halt"});
    zel::test::remove_tree(dir);
}

} // namespace
