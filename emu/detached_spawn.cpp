#include "detached_spawn.h"

#include <climits>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zel {

namespace {

// Every descriptor from `first` up to `last`, in one call.
void close_from(unsigned first, unsigned last) {
    if (first <= last)
        syscall(SYS_close_range, first, last, 0u);
}

} // namespace

bool spawn_detached(const std::vector<std::string>& args, const std::string& log_path,
                    int keep_fd) {
    pid_t child = fork();
    if (child < 0)
        return false;
    if (child > 0) {
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    setsid();
    if (fork() != 0)
        _exit(0);
    int null_fd = open("/dev/null", O_RDWR);
    int log_fd = open(log_path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
    dup2(null_fd, STDIN_FILENO);
    dup2(log_fd >= 0 ? log_fd : null_fd, STDOUT_FILENO);
    dup2(log_fd >= 0 ? log_fd : null_fd, STDERR_FILENO);
    // Nothing else of the caller's reaches the child: a pipe it kept open
    // would keep the caller's reader waiting for ever.
    if (keep_fd >= 3) {
        close_from(3, static_cast<unsigned>(keep_fd) - 1);
        close_from(static_cast<unsigned>(keep_fd) + 1, UINT_MAX);
        fcntl(keep_fd, F_SETFD, 0);
    } else {
        close_from(3, UINT_MAX);
    }
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

std::string own_program_dir() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    const std::string exe(path, static_cast<size_t>(n));
    return exe.substr(0, exe.rfind('/'));
}

} // namespace zel
