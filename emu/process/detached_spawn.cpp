#include "detached_spawn.h"

#include <algorithm>
#include <cerrno>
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

// Closes every descriptor from 3 up but the sorted `keep`, which stay open
// across the exec.
void close_all_but(const std::vector<int>& keep) {
    unsigned next = 3;
    for (int fd : keep) {
        if (fd < static_cast<int>(next))
            continue;
        close_from(next, static_cast<unsigned>(fd) - 1);
        fcntl(fd, F_SETFD, 0);
        next = static_cast<unsigned>(fd) + 1;
    }
    close_from(next, UINT_MAX);
}

// In the grandchild: the standard descriptors, nothing else of the
// caller's, and the program.
[[noreturn]] void exec_program(char* const* argv, const char* log_path,
                               const std::vector<int>& keep) {
    int null_fd = open("/dev/null", O_RDWR);
    int log_fd = open(log_path, O_WRONLY | O_APPEND | O_CREAT, 0600);
    dup2(null_fd, STDIN_FILENO);
    dup2(log_fd >= 0 ? log_fd : null_fd, STDOUT_FILENO);
    dup2(log_fd >= 0 ? log_fd : null_fd, STDERR_FILENO);
    // Nothing else of the caller's reaches the child: a pipe it kept open
    // would keep the caller's reader waiting for ever.
    close_all_but(keep);
    execv(argv[0], argv);
    _exit(127);
}

} // namespace

pid_t spawn_detached_begin(const std::vector<std::string>& args, const std::string& log_path,
                           const std::vector<int>& keep_fds) {
    // Made before the fork: the caller may have other threads, so the child
    // allocates nothing and only makes system calls.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<int> keep = keep_fds;
    std::sort(keep.begin(), keep.end());
    const pid_t child = fork();
    if (child != 0)
        return child;
    setsid();
    const pid_t grandchild = fork();
    if (grandchild == 0)
        exec_program(argv.data(), log_path.c_str(), keep);
    _exit(grandchild < 0 ? 1 : 0);
}

bool spawn_detached_end(pid_t intermediate) {
    if (intermediate < 0)
        return false;
    int status = 0;
    while (waitpid(intermediate, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool spawn_detached(const std::vector<std::string>& args, const std::string& log_path,
                    const std::vector<int>& keep_fds) {
    return spawn_detached_end(spawn_detached_begin(args, log_path, keep_fds));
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
