/*
 * Forks processes that make time calls on the handset, and reads process states from /proc. One
 * kind runs a single call against a deadline, so a freeze costs a child and not the test. The
 * other loops until its caller kills it.
 */
#include "lock_clients.h"

#include "zel_time.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <random>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zel::test {

namespace {
constexpr auto kFrozenAfter = std::chrono::seconds(30);
}

bool returns_in_another_process(const std::function<void()>& call) {
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        call();
        // _exit skips the exit handlers and stream flushes inherited from the test process.
        _exit(0);
    }
    if (pid < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + kFrozenAfter;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // The killed child is reaped here too, so no zombie stays behind.
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A call that crashes its process counts as not returned.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool a_query_returns() {
    return returns_in_another_process([] { timetick_get(); });
}

pid_t fork_busy_client() {
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(ready[0]);
        const char c = 1;
        (void)!write(ready[1], &c, 1);
        time_stamp stamp;
        for (;;)
            time_get(&stamp);
    }
    // Otherwise the read below would never see end of file if the child died before its byte.
    close(ready[1]);
    char c = 0;
    const bool running = pid > 0 && read(ready[0], &c, 1) == 1;
    close(ready[0]);
    // Into its loop, at a moment of chance.
    static std::minstd_rand chance(static_cast<unsigned>(getpid()));
    // Sleeps 200 to 2199 microseconds; the static generator gives successive calls different
    // delays.
    std::this_thread::sleep_for(std::chrono::microseconds(200 + chance() % 2000));
    return running ? pid : -1;
}

namespace {

// The state letter of /proc/<pid>/stat; 0 when there is none.
char state_of(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The process name stands in parentheses and may itself hold ")", so the last one counts: in
    // "12 (a) b) S 1" the state is S, two characters on.
    const size_t paren = text.rfind(')');
    return paren != std::string::npos && paren + 2 < text.size() ? text[paren + 2] : 0;
}

} // namespace

bool is_zombie(pid_t pid) {
    return state_of(pid) == 'Z';
}

bool is_stopped(pid_t pid) {
    const char state = state_of(pid);
    return state == 'T' || state == 't';
}

} // namespace zel::test
