// The interrupt lock: nesting per thread, exclusion across processes, and
// recovery when a holder dies. Each test runs on a handset of its own, so
// the lock word is the one every process of that handset shares.
#include "attach.h"
#include "platform/vek.h"
#include "support/handset_fixture.h"
#include "tod/time_shared.h"

#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class VekLock : public ::testing::Test {
  protected:
    zel::test::handset board;
};

// Runs `body` in a child process and returns its pid; the child never
// returns into the test framework.
template <typename F> pid_t in_child(F body) {
    pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    return pid;
}

void expect_clean_exit(pid_t pid) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(VekLock, NestsPerThreadAndOnlyTheOuterTakerFrees) {
    EXPECT_EQ(vek_int_lock(), 0u) << "free: taken now";
    EXPECT_NE(vek_int_lock(), 0u) << "held by this thread already";
    std::atomic<bool> other_got_it{false};
    std::thread other([&] {
        EXPECT_EQ(vek_int_lock(), 0u);
        other_got_it = true;
        vek_int_free();
    });
    // The inner stretch does not call vek_int_free; the outer one does.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(other_got_it.load()) << "another thread ran a locked stretch inside ours";
    vek_int_free();
    other.join();
    EXPECT_TRUE(other_got_it.load());
}

TEST_F(VekLock, FreeByAThreadThatDoesNotHoldItReleasesNothing) {
    ASSERT_EQ(vek_int_lock(), 0u);
    std::thread([] { vek_int_free(); }).join();
    EXPECT_NE(vek_int_lock(), 0u) << "this thread still holds it";
    vek_int_free();
}

TEST_F(VekLock, ExcludesAThreadOfASecondProcess) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The child holds the lock, tells us, and writes a mark only just
    // before it frees the lock: whoever gets the lock next sees the mark.
    pid_t child = in_child([&] {
        vek_int_lock();
        char c = 'h';
        (void)!write(ready[1], &c, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        time_shared->ms_total = 4242;
        vek_int_free();
    });
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(vek_int_lock(), 0u);
    EXPECT_EQ(time_shared->ms_total, 4242u) << "took the lock while the other process held it";
    vek_int_free();
    expect_clean_exit(child);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(VekLock, AHolderKilledWhileHoldingItIsRecoveredFrom) {
    for (int round = 0; round < 5; ++round) {
        pid_t child = in_child([] {
            vek_int_lock();
            raise(SIGKILL);
        });
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(vek_int_lock(), 0u) << "round " << round;
        vek_int_free();
    }
    EXPECT_EQ(zel::segment()->lock.recoveries.load(), 5u);
}

TEST_F(VekLock, ASecondProcessSeesTheSameRecord) {
    pid_t child = in_child([] {
        vek_int_lock();
        time_shared->ms_last_tick = 0x1234;
        vek_int_free();
    });
    expect_clean_exit(child);
    EXPECT_EQ(time_shared->ms_last_tick, 0x1234u);
}

} // namespace
