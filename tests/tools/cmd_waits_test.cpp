// Waits that say what they wait for: a boot held by a silent modem says so
// while it waits, and how to end it; a foreground boot runs the whole
// handset with its log until interrupted.
#include "emu/boot/handset_boot.h"
#include "support/cli_handset.h"
#include "support/run_zeltime.h"
#include "support/zeltime_process.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <regex>
#include <sstream>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <thread>

namespace {

using zel::test::run_zeltime;
using zel::test::zeltime_process;

class Waits : public zel::test::cli_handset {
  protected:
    void SetUp() override { dir = zel::test::temp_dir("zel-waits"); }
    std::string log_text() {
        std::ifstream in(dir + "/log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string status_line(const std::string& key) {
        const std::string out = run_zeltime(dir, {"status"}).out;
        const size_t at = out.find(key + ": ");
        return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
    }
};

// On a manual clock nothing changes while the boot would wait: it returns
// as soon as the start-up waits, saying for what and how to end it.
TEST_F(Waits, ABootHeldByASilentModemSaysWhatItWaitsForAndHowToEndIt) {
    const auto booted = run_zeltime(dir, {"boot", "--manual-clock", "--modem-silent"});
    EXPECT_EQ(booted.status, 0) << booted.err;
    const std::string& said = booted.err;
    EXPECT_NE(said.find("waiting for the modem's handshake: 0 s of at most 25 min 26 s"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("the interrupt lock is held by thread"), std::string::npos) << said;
    EXPECT_NE(said.find("(zel-devmgr), in the handshake, for "), std::string::npos) << said;
    EXPECT_NE(said.find("every time query waits with it"), std::string::npos) << said;
    EXPECT_NE(said.find("`zeltime halt`"), std::string::npos) << said;
    EXPECT_EQ(said.find('\r'), std::string::npos) << "not a terminal: whole lines";
    EXPECT_EQ(zel::test::line_count(said), 1) << said;
    EXPECT_NE(booted.out.find("its start-up still waits for the modem's handshake"),
              std::string::npos)
        << booted.out;
    EXPECT_EQ(status_line("startup phase"), "startup phase: handshake");
    EXPECT_EQ(status_line("startup ticks waited"), "startup ticks waited: 0");

    // The advance it names ends the wait.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(said, m, std::regex("`zeltime clock advance ([0-9]+)`")));
    EXPECT_EQ(m[1], "50000000");
    EXPECT_EQ(run_zeltime(dir, {"clock", "advance", m[1]}).status, 0);
    for (int i = 0; i < 400 && status_line("startup phase") != "startup phase: done"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(status_line("startup phase"), "startup phase: done") << log_text();
}

// --no-wait returns once the processes are started; the start-up goes on.
TEST_F(Waits, ABootThatDoesNotWaitLeavesTheStartUpGoingOn) {
    const auto booted = run_zeltime(dir, {"boot", "--no-wait", "--modem-silent"});
    EXPECT_EQ(booted.status, 0) << booted.err;
    EXPECT_EQ(booted.out.rfind("handset started in " + dir + " (live clock)\n", 0), 0u)
        << booted.out;
    EXPECT_EQ(status_line("device manager"), "device manager: yes");
    EXPECT_EQ(run_zeltime(dir, {"boot", "--no-wait", "--foreground"}).status, 2);
}

// On a terminal the wait is said once in full, then kept on one line
// rewritten in place, never wider than the terminal.
TEST_F(Waits, OnATerminalTheWaitLineFitsItsWidth) {
    int terminal = -1, side = -1;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 24;
    ASSERT_EQ(openpty(&terminal, &side, nullptr, nullptr, &size), 0);
    const pid_t pid =
        zel::test::spawn_zeltime({{"ZEL_HANDSET", dir}}, {"boot", "--modem-silent"}, side, side);
    close(side);
    ASSERT_GT(pid, 0);
    std::string said;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1600);
    pollfd p{terminal, POLLIN, 0};
    while (std::chrono::steady_clock::now() < until)
        if (poll(&p, 1, 50) > 0) {
            char buf[4096];
            const ssize_t n = read(terminal, buf, sizeof buf);
            if (n <= 0)
                break;
            said.append(buf, static_cast<size_t>(n));
        }
    run_zeltime(dir, {"halt"});
    waitpid(pid, nullptr, 0);
    close(terminal);
    size_t rewrites = 0, whole = 0;
    std::stringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("every time query waits with it") != std::string::npos) {
            ++whole;
            continue;
        }
        std::stringstream parts(line);
        for (std::string part; std::getline(parts, part, '\r');) {
            const std::string shown = std::regex_replace(part, std::regex("\x1b\\[K"), "");
            rewrites += shown.find("waiting for the modem's handshake") != std::string::npos;
            EXPECT_LT(shown.size(), 80u) << shown;
        }
    }
    EXPECT_EQ(whole, 1u) << said;
    EXPECT_GE(rewrites, 3u) << said;
}

TEST_F(Waits, AHaltDuringTheHandshakeEndsTheDeviceManagerAtOnce) {
    zeltime_process boot(dir, {"boot", "--manual-clock", "--modem-silent"},
                         zeltime_process::streams::out_and_err);
    ASSERT_TRUE(boot.wait_for("waiting for the modem's handshake")) << boot.output();
    auto halted = run_zeltime(dir, {"halt"});
    EXPECT_EQ(halted.status, 0) << halted.err;
    EXPECT_FALSE(zel::device_manager_running(dir));
    EXPECT_FALSE(zel::handset_running(dir));
    boot.finish();
    EXPECT_NE(ok({"log"}).find("during the drivers' start-up"), std::string::npos)
        << "ended by its signal, not killed after a time-out";
}

TEST_F(Waits, AForegroundBootRunsTheWholeHandsetWithItsLogUntilInterrupted) {
    zeltime_process fg(dir, {"boot", "--foreground", "--manual-clock"},
                       zeltime_process::streams::out_and_err);
    ASSERT_TRUE(fg.wait_for("Ctrl-C halts it")) << fg.output();
    EXPECT_EQ(status_line("device manager"), "device manager: yes");
    EXPECT_EQ(status_line("startup phase"), "startup phase: done") << "the time service was loaded";
    EXPECT_NE(fg.output().find("devmgr: loaded Drivers"), std::string::npos) << fg.output();
    fg.signal(SIGINT);
    EXPECT_EQ(fg.finish(), 0) << fg.output();
    EXPECT_NE(fg.output().find("board: halted"), std::string::npos) << fg.output();
    EXPECT_FALSE(zel::handset_running(dir));
    EXPECT_FALSE(zel::device_manager_running(dir));
}

} // namespace

namespace {

// A device manager held in a debugger's stop takes no signal but SIGKILL:
// halt says what it waits for, then kills it.
TEST_F(Waits, AHaltThatWaitsForAProcessSaysWhatItWaitsFor) {
    boot({}, false);
    std::ifstream pid_file(dir + "/devmgr.pid");
    pid_t devmgr = 0;
    pid_file >> devmgr;
    ASSERT_GT(devmgr, 0);
    // Every thread: a signal for the process goes to any thread that takes it.
    std::vector<pid_t> threads;
    for (const auto& t :
         std::filesystem::directory_iterator("/proc/" + std::to_string(devmgr) + "/task"))
        threads.push_back(std::stoi(t.path().filename()));
    for (pid_t t : threads) {
        if (ptrace(PTRACE_SEIZE, t, nullptr, nullptr) != 0)
            GTEST_SKIP() << "this process may not trace the device manager";
        ASSERT_EQ(ptrace(PTRACE_INTERRUPT, t, nullptr, nullptr), 0);
        ASSERT_EQ(waitpid(t, nullptr, __WALL), t) << "it stops for its debugger";
    }
    const auto halted = run_zeltime(dir, {"halt"});
    EXPECT_EQ(halted.status, 0) << halted.err;
    EXPECT_NE(halted.err.find("waiting for the device manager (pid " + std::to_string(devmgr) +
                              ", stopped in a debugger) to end on SIGTERM; it is killed in 4 s"),
              std::string::npos)
        << halted.err;
    EXPECT_EQ(zel::test::line_count(halted.err), 1) << halted.err;
    EXPECT_FALSE(zel::device_manager_running(dir));
    // The debugger's share of its end: each thread's, the leader's last
    // (it is reported only once the others are).
    std::erase(threads, devmgr);
    for (pid_t t : threads)
        waitpid(t, nullptr, __WALL);
    waitpid(devmgr, nullptr, __WALL);
}

} // namespace
