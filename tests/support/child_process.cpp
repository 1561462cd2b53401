/*
 * Forks a helper process that stays alive beside the test, and polls for effects that show up
 * late. Child and constructor meet over a pipe, where one byte says that setup has returned. The
 * destructor ends the child by signal.
 */
#include "child_process.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zel::test {

namespace {
constexpr int kWaitMs = 10000;
}

child_process::child_process(const std::function<void()>& setup) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot make a pipe";
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(ready[0]);
        setup();
        const char ok = 1;
        ssize_t n = write(ready[1], &ok, 1);
        (void)n;
        for (;;)
            pause();
    }
    // With the parent's write end closed, a child that dies in setup leaves no writer: poll wakes
    // at once and read gets 0 bytes.
    close(ready[1]);
    pollfd p{ready[0], POLLIN, 0};
    char ok = 0;
    if (pid_ < 0 || poll(&p, 1, kWaitMs) != 1 || read(ready[0], &ok, 1) != 1)
        ADD_FAILURE() << "the child process did not get ready";
    close(ready[0]);
}

child_process::~child_process() {
    // After a failed fork pid_ is -1, and kill(-1) would signal every process this user may
    // signal.
    if (pid_ <= 0)
        return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

bool eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace zel::test
