/*
 * Runs a function in a forked child under another user and group, and returns its exit status.
 */
#include "other_user.h"

#include <grp.h>
#include <sys/wait.h>

namespace zel::test {

int as_other_user(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        // setuid comes last, because it gives up the privilege the other two need.
        if (setgroups(0, nullptr) != 0 || setgid(kOtherGid) != 0 || setuid(kOtherUid) != 0)
            _exit(90);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by signal 9 gives 109.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

} // namespace zel::test
