/*
 * Starts zeltime with a changed copy of this process's environment and collects its output and
 * exit status. run_zeltime goes through run_zeltime_env, which makes two pipes, hands their write
 * ends to spawn_zeltime and drains both before it reaps the child. spawn_zeltime alone leaves the
 * reaping to its caller.
 */
#include "run_zeltime.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zel::test {

namespace {

std::string read_all(int fd) {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    close(fd);
    return text;
}

} // namespace

run_result run_zeltime(const std::string& handset, std::vector<std::string> args) {
    return run_zeltime_env({{"ZEL_HANDSET", handset}}, std::move(args));
}

pid_t spawn_zeltime(const env_changes& changes, std::vector<std::string> args, int out_fd,
                    int err_fd) {
    std::string program = ZEL_BIN_DIR "/zeltime";
    std::vector<char*> argv{program.data()};
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> set;
    for (const auto& [name, value] : changes)
        if (value)
            set.push_back(name + "=" + *value);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool changed = false;
        // The "=" belongs to the match: a change to ZEL_HANDSET must not drop a variable whose
        // name merely begins with it.
        for (const auto& change : changes)
            changed = changed || entry.rfind(change.first + "=", 0) == 0;
        if (!changed)
            env.push_back(*e);
    }
    // Pointers are taken only now that `set` is complete, since a growing vector moves its
    // strings.
    for (std::string& s : set)
        env.push_back(s.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 leaves descriptor 1 open across the exec, while the close-on-exec pipe ends vanish from
    // the child.
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    if (err_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    pid_t pid;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

run_result run_zeltime_env(const env_changes& changes, std::vector<std::string> args) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = spawn_zeltime(changes, std::move(args), out[1], err[1]);
    // While this process held a write end, read_all would never see the end of the output.
    close(out[1]);
    close(err[1]);
    run_result r;
    // Both pipes are drained at once: read in turn, a child blocked on a full stderr pipe would
    // never end its stdout.
    std::thread err_reader([&] { r.err = read_all(err[0]); });
    r.out = read_all(out[0]);
    err_reader.join();
    if (pid < 0)
        return r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

int line_count(const std::string& text) {
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

} // namespace zel::test
