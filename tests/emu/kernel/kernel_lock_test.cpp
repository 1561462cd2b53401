// The kernel's own lock over its tables: a holder that died and lies
// unreaped, or a word naming a thread of no process that maps the lock, is
// taken over by the next taker; a stopped holder is waited for.
#include "emu/kernel/kernel_lock.h"
#include "support/child_process.h"
#include "support/lock_clients.h"

#include <csignal>
#include <gtest/gtest.h>
#include <new>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using zel::test::returns_in_another_process;

// A lock in memory that this process and its children share, as the
// handset segment is shared.
class KernelLock : public ::testing::Test {
  protected:
    void SetUp() override {
        void* p = mmap(nullptr, sizeof(zel::kernel_lock), PROT_READ | PROT_WRITE,
                       MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(p, MAP_FAILED);
        lock = new (p) zel::kernel_lock{};
    }
    void TearDown() override { munmap(lock, sizeof(zel::kernel_lock)); }
    bool a_take_returns() {
        return returns_in_another_process([l = lock] {
            zel::kernel_lock_take(*l);
            zel::kernel_lock_give(*l);
        });
    }
    zel::kernel_lock* lock = nullptr;
};

TEST_F(KernelLock, AHolderKilledAndNotReapedIsTakenOver) {
    zel::test::child_process holder([l = lock] { zel::kernel_lock_take(*l); });
    kill(holder.pid(), SIGKILL);
    ASSERT_TRUE(zel::test::eventually([&] { return zel::test::is_zombie(holder.pid()); }));
    EXPECT_TRUE(a_take_returns());
}

TEST_F(KernelLock, AnOwnerThatMapsNoLockIsADeadHolder) {
    char sleep_path[] = "/bin/sleep", thirty[] = "30";
    char* argv[] = {sleep_path, thirty, nullptr};
    pid_t stranger = 0;
    ASSERT_EQ(posix_spawn(&stranger, sleep_path, nullptr, nullptr, argv, environ), 0);
    lock->owner.store(static_cast<uint32_t>(stranger));
    EXPECT_TRUE(a_take_returns());
    kill(stranger, SIGKILL);
    waitpid(stranger, nullptr, 0);
}

TEST_F(KernelLock, AStoppedHolderIsWaitedForAndLetsGoWhenContinued) {
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    zel::test::child_process holder([l = lock, fd = go[0]] {
        zel::kernel_lock_take(*l);
        // Lets go once told, then lives on until killed.
        std::thread([l, fd] {
            char c;
            if (read(fd, &c, 1) == 1)
                zel::kernel_lock_give(*l);
        }).detach();
    });
    kill(holder.pid(), SIGSTOP);
    ASSERT_TRUE(zel::test::eventually([&] { return zel::test::is_stopped(holder.pid()); }));
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    const pid_t taker = fork();
    if (taker == 0) {
        zel::kernel_lock_take(*lock);
        const char c = 1;
        (void)!write(done[1], &c, 1);
        _exit(0);
    }
    close(done[1]);
    ASSERT_EQ(write(go[1], "g", 1), 1);
    // The holder cannot let go while it is stopped, and the taker waits.
    pollfd p{done[0], POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 300), 0) << "the taker took over a stopped holder's lock";
    kill(holder.pid(), SIGCONT);
    EXPECT_EQ(poll(&p, 1, 30000), 1) << "the taker did not get the lock once the holder went on";
    waitpid(taker, nullptr, 0);
    close(done[0]);
    close(go[0]);
    close(go[1]);
}

} // namespace
