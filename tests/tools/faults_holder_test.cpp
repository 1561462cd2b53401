// Faults of the interrupt lock's holder, as the handset meets them: a
// holder killed and not yet reaped, a lock word that names a thread of no
// handset, and a holder stopped in its stretch. Every query here runs in a
// process of its own, so that a frozen lock shows as a query that never
// returns.
#include "attach.h"
#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/thread_facts.h"
#include "emu/process/handset_members.h"
#include "emu/view/lock_holder.h"
#include "platform/vek.h"
#include "support/child_process.h"
#include "support/handset_fixture.h"
#include "support/lock_clients.h"
#include "support/run_zeltime.h"
#include "zel_time.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using zel::test::a_query_returns;
using zel::test::is_zombie;

TEST(DeadHolder, AHolderKilledAndNotReapedIsTakenOverByTheNextQuery) {
    zel::test::handset board;
    zel::test::child_process holder([] { vek_int_lock(); });
    kill(holder.pid(), SIGKILL);
    ASSERT_TRUE(zel::test::eventually([&] { return is_zombie(holder.pid()); }));
    ASSERT_TRUE(a_query_returns()) << "another process's query froze behind a zombie";
    EXPECT_EQ(vek_int_lock(), 0u) << "and its parent takes the lock too";
    vek_int_free();
    EXPECT_EQ(zel::segment()->lock.recoveries.load(), 1u);
}

// A busy client killed at a random moment: some kills land in a locked
// stretch. None may freeze the handset while the client lies unreaped.
TEST(DeadHolder, TwentyKillsOfABusyUnreapedClientNeverFreezeAnotherProcess) {
    zel::test::handset board;
    for (int round = 0; round < 20; ++round) {
        const pid_t client = zel::test::fork_busy_client();
        ASSERT_GT(client, 0);
        kill(client, SIGKILL);
        ASSERT_TRUE(zel::test::eventually([&] { return is_zombie(client); }));
        EXPECT_TRUE(a_query_returns()) << "round " << round;
        waitpid(client, nullptr, 0);
    }
    EXPECT_EQ(vek_int_lock(), 0u);
    vek_int_free();
}

// A corrupted lock word: whatever thread it names that is no thread of
// this handset's processes holds nothing, and the next taker takes over.
TEST(ForeignLockWord, AWordNamingNoThreadOfTheHandsetIsADeadHolder) {
    zel::test::handset board;
    char sleep_path[] = "/bin/sleep", thirty[] = "30";
    char* argv[] = {sleep_path, thirty, nullptr};
    pid_t stranger = 0;
    ASSERT_EQ(posix_spawn(&stranger, sleep_path, nullptr, nullptr, argv, environ), 0);
    const struct {
        const char* reading;
        uint32_t word;
    } cases[] = {
        {"a live process that maps no handset", static_cast<uint32_t>(stranger)},
        {"thread 0, with the waiters bit", 0x40000000u},
        {"a thread id no thread has", 0x3FFFFFFFu},
    };
    uint32_t recoveries = 0;
    for (const auto& c : cases) {
        zel::segment()->lock.word.store(c.word);
        EXPECT_TRUE(a_query_returns()) << c.reading;
        EXPECT_EQ(zel::segment()->lock.recoveries.load(), ++recoveries) << c.reading;
    }
    kill(stranger, SIGKILL);
    waitpid(stranger, nullptr, 0);
}

// A child of the test that holds the interrupt lock on a thread of its
// own until told to let go (and then lives on until killed).
class lock_holder_child {
  public:
    lock_holder_child() {
        if (pipe(go_) != 0)
            ADD_FAILURE() << "cannot make a pipe";
        child_ = std::make_unique<zel::test::child_process>([fd = go_[0]] {
            std::atomic<bool> held{false};
            std::thread([&held, fd] {
                vek_int_lock();
                held = true;
                char c;
                if (read(fd, &c, 1) == 1)
                    vek_int_free();
            }).detach();
            while (!held)
                std::this_thread::yield();
        });
    }
    ~lock_holder_child() {
        close(go_[0]);
        close(go_[1]);
    }
    pid_t pid() const { return child_->pid(); }
    void let_go() { ASSERT_EQ(write(go_[1], "g", 1), 1); }

  private:
    int go_[2] = {-1, -1};
    std::unique_ptr<zel::test::child_process> child_;
};

// zeltime running in the background, its error output read as it comes.
class zeltime_running {
  public:
    zeltime_running(const std::string& dir, std::vector<std::string> args) {
        if (pipe2(out_, O_CLOEXEC) != 0 || pipe2(err_, O_CLOEXEC) != 0)
            ADD_FAILURE() << "cannot make a pipe";
        pid_ = zel::test::spawn_zeltime({{"ZEL_HANDSET", dir}}, std::move(args), out_[1], err_[1]);
        close(out_[1]);
        close(err_[1]);
    }
    ~zeltime_running() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_[0]);
        close(err_[0]);
    }
    // Whether its errors say `text`, within the patience of eventually().
    bool err_says(const std::string& text) {
        return zel::test::eventually([&] {
            pollfd p{err_[0], POLLIN, 0};
            char buf[512];
            ssize_t n;
            if (poll(&p, 1, 0) == 1 && (n = read(err_[0], buf, sizeof buf)) > 0)
                err.append(buf, static_cast<size_t>(n));
            return err.find(text) != std::string::npos;
        });
    }
    bool exited() { return waitpid(pid_, &status_, WNOHANG) == pid_ && (pid_ = -1, true); }
    // Its output, once it has ended, and its exit status.
    std::string finish(int& status) {
        std::string out;
        char buf[512];
        ssize_t n;
        while ((n = read(out_[0], buf, sizeof buf)) > 0)
            out.append(buf, static_cast<size_t>(n));
        if (pid_ > 0)
            waitpid(pid_, &status_, 0);
        pid_ = -1;
        status = WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
        return out;
    }
    std::string err;

  private:
    int out_[2] = {-1, -1}, err_[2] = {-1, -1};
    pid_t pid_ = -1;
    int status_ = 0;
};

bool log_says(const std::string& dir, const std::string& text) {
    return zel::test::eventually([&] {
        std::ifstream log(zel::handset_path(dir, zel::kLogFile));
        std::stringstream all;
        all << log.rdbuf();
        return all.str().find(text) != std::string::npos;
    });
}

// A holder stopped inside its stretch (SIGSTOP, Ctrl-Z, a breakpoint) is
// waited for, as the device would: taking over its stretch could corrupt
// the record. But it is named as stopped wherever someone looks, and the
// queries go on once it does.
TEST(StoppedHolder, IsNamedAsStoppedWhileQueriesWaitAndTheyResumeWhenItGoesOn) {
    zel::test::handset board;
    lock_holder_child holder;
    kill(holder.pid(), SIGSTOP);
    const std::string pid = std::to_string(holder.pid());
    // The holder is a child of this test program, under its name.
    std::ifstream comm("/proc/self/comm");
    std::string program;
    std::getline(comm, program);
    EXPECT_TRUE(zel::test::eventually([&] {
        const std::string status = zel::test::run_zeltime(board.dir(), {"status"}).out;
        return status.find("interrupt lock holder process: " + pid + "\n") != std::string::npos &&
               status.find("interrupt lock holder name: " + program + "\n") != std::string::npos &&
               status.find("interrupt lock holder state: stopped\n") != std::string::npos;
    })) << zel::test::run_zeltime(board.dir(), {"status"}).out;
    const std::string named = "of process " + pid + " (" + program + "), stopped, for ";

    zeltime_running query(board.dir(), {"get", "--ms"});
    EXPECT_TRUE(query.err_says("zeltime: waiting for the interrupt lock, held by thread"))
        << query.err;
    EXPECT_NE(query.err.find(named), std::string::npos) << query.err;
    EXPECT_NE(query.err.find("kill -CONT " + pid), std::string::npos) << query.err;
    EXPECT_TRUE(log_says(board.dir(), "which is stopped; every locked call of the handset waits"));
    EXPECT_FALSE(query.exited()) << "a query went past a stopped holder's stretch";

    holder.let_go();
    kill(holder.pid(), SIGCONT);
    int status = -1;
    const std::string answer = query.finish(status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(answer.empty()) << "the answer comes when the call returns";
    EXPECT_TRUE(log_says(board.dir(), "stopped while holding it, let go after"));
    EXPECT_NE(
        zel::test::run_zeltime(board.dir(), {"status"}).out.find("interrupt lock holder: none"),
        std::string::npos);
    EXPECT_EQ(zel::segment()->lock.recoveries.load(), 0u) << "nothing was taken over";
}

// The holder as `status --json` shows it.
nlohmann::json holder_in_status(const std::string& dir) {
    const auto status = nlohmann::json::parse(zel::test::run_zeltime(dir, {"status", "--json"}).out,
                                              nullptr, false);
    return status.is_discarded() ? nlohmann::json() : status["interrupt_lock"]["holder"];
}

// Whether every thread of `pid` is stopped: a stop signal reaches them
// some time after kill() returns.
bool every_thread_stopped(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    size_t threads = 0;
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        ++threads;
        if (zel::thread_facts_read(std::stoul(task.path().filename())).run !=
            zel::thread_run::stopped)
            return false;
    }
    return threads > 0;
}

// A hold the board's watch has not looked at yet began after its last
// look: status says how long the holder has held the lock at most, at
// once, rather than nothing until the watch comes by (here it never does:
// the board is stopped, as a busy machine may keep it).
TEST(StoppedHolder, StatusTellsHowLongAtMostBeforeTheWatchHasSeenTheHold) {
    zel::test::handset board;
    pid_t board_pid = 0;
    ASSERT_TRUE(zel::handset_running(board.dir(), &board_pid));
    // Past the watch's first look.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * zel::kLockWatchPeriodMs));
    using steady = std::chrono::steady_clock;
    const auto stop_sent = steady::now();
    ASSERT_EQ(kill(board_pid, SIGSTOP), 0);
    ASSERT_TRUE(zel::test::eventually([&] { return every_thread_stopped(board_pid); }));
    const auto board_stopped = steady::now();
    lock_holder_child holder;
    kill(holder.pid(), SIGSTOP);
    const auto asking = steady::now();
    const nlohmann::json unseen = holder_in_status(board.dir());
    const auto asked = steady::now();
    kill(board_pid, SIGCONT);
    ASSERT_TRUE(unseen.is_object()) << unseen;
    EXPECT_EQ(unseen["state"], "stopped");
    ASSERT_TRUE(unseen["held_ms"].is_number()) << unseen;
    EXPECT_EQ(unseen["held_ms_at_most"], true) << unseen;
    // Its bound reaches back to the watch's last look: before the board
    // stopped, and at most a period before it was told to.
    const auto ms = [](steady::duration d) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    };
    EXPECT_GE(unseen["held_ms"].get<int64_t>(), ms(asking - board_stopped)) << unseen;
    EXPECT_LE(unseen["held_ms"].get<int64_t>(), ms(asked - stop_sent) + 2 * zel::kLockWatchPeriodMs)
        << unseen;

    // Once the watch has seen the hold, the time runs from its look.
    nlohmann::json seen;
    EXPECT_TRUE(zel::test::eventually([&] {
        seen = holder_in_status(board.dir());
        return seen.is_object() && seen["held_ms_at_most"] == false;
    })) << seen;
    EXPECT_TRUE(seen["held_ms"].is_number()) << seen;
    holder.let_go();
    kill(holder.pid(), SIGCONT);
    EXPECT_TRUE(zel::test::eventually([&] { return holder_in_status(board.dir()).is_null(); }));
}

} // namespace
