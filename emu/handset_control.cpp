/*
 * Starts, finds, stops and queries the board process of a handset directory. Whether a board runs
 * is decided by its lock on a file there, which boot and halt both look at; the pid file only says
 * whom to signal. Boot spawns the board detached and learns the outcome through a pipe, since the
 * board is no child it could wait for. Halt asks with a signal, watches the lock, and kills when
 * that takes too long. Requests go over the board's socket.
 */
#include "handset_control.h"

#include "handset_dir.h"
#include "local_channel.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zel {

namespace {

// In milliseconds; counted anew for each wait on the pipe, not once for the whole boot.
constexpr int kBootTimeoutMs = 10000;

std::string read_line(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buf[128];
    ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (n <= 0)
        return {};
    buf[n] = 0;
    std::string s(buf);
    return s.substr(0, s.find('\n'));
}

// The board holds DIR/board.lock for its life, even one that was killed.
bool board_lock_held(const std::string& dir) {
    int fd = open(handset_path(dir, kBoardLockFile).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A shared lock is refused only while someone holds an exclusive one, so two callers that look
    // at the same time do not take each other for a board. Closing fd drops the lock this test
    // took.
    const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

std::vector<std::string> board_args(const boot_request& r, int ready_fd) {
    std::vector<std::string> a{r.bin_dir + "/zel-board", "--handset", r.board.dir};
    if (r.board.mode == clock_mode::manual)
        a.push_back("--manual-clock");
    if (!r.board.clock_enabled)
        a.push_back("--clock-disabled");
    a.insert(a.end(), {"--count", std::to_string(r.board.initial_count)});
    if (r.board.update_period_us)
        a.insert(a.end(), {"--clock-update-us", std::to_string(r.board.update_period_us)});
    a.insert(a.end(), {"--ready-fd", std::to_string(ready_fd)});
    return a;
}

// The board runs in a session of its own, detached from the caller's
// terminal, with its output going to the handset's log. It is started
// through an intermediate child that exits at once, so that it is never the
// caller's child (no zombie in a long-lived caller).
bool spawn_detached(const std::vector<std::string>& args, const std::string& dir, int keep_fd) {
    pid_t child = fork();
    if (child < 0)
        return false;
    if (child > 0) {
        int status = 0;
        waitpid(child, &status, 0);
        // True means only that the intermediate child ended well; a failed execv shows later, when
        // the pipe closes without a word.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    setsid();
    // After the second fork the board is no session leader, so it cannot gain a controlling
    // terminal by opening one.
    if (fork() != 0)
        _exit(0);
    int null_fd = open("/dev/null", O_RDWR);
    int log_fd = open(handset_path(dir, kLogFile).c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
    dup2(null_fd, STDIN_FILENO);
    dup2(log_fd >= 0 ? log_fd : null_fd, STDOUT_FILENO);
    dup2(log_fd >= 0 ? log_fd : null_fd, STDERR_FILENO);
    // Nothing else of the caller's reaches the board: a pipe it kept open
    // would keep the caller's reader waiting for ever.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keep_fd)
            close(fd);
    // The pipe was made close-on-exec; without this the board would lose its ready descriptor at
    // execv.
    fcntl(keep_fd, F_SETFD, 0);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

bool wait_ready(int fd, std::string& error) {
    pollfd p{fd, POLLIN, 0};
    std::string got;
    char buf[512];
    while (got.find('\n') == std::string::npos) {
        if (poll(&p, 1, kBootTimeoutMs) <= 0) {
            error = "the board did not come up within 10 s";
            return false;
        }
        ssize_t n = read(fd, buf, sizeof buf);
        // 0 is the end of the stream: nobody holds the write end any more, so the board ended
        // before it finished its line.
        if (n <= 0)
            break;
        got.append(buf, static_cast<size_t>(n));
    }
    if (got.rfind("ok\n", 0) == 0)
        return true;
    error = got.empty() ? "the board could not start (see the handset's log)"
                        : got.substr(0, got.find('\n'));
    return false;
}

} // namespace

bool handset_running(const std::string& dir, pid_t* board_pid) {
    if (!board_lock_held(dir))
        return false;
    // An empty or unreadable pid file gives 0, which halt takes as unknown.
    if (board_pid)
        *board_pid = static_cast<pid_t>(std::atoi(read_line(handset_path(dir, kBoardPidFile)).c_str()));
    return true;
}

bool handset_boot(const boot_request& r, std::string& error) {
    if (mkdir(r.board.dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make " + r.board.dir + ": " + strerror(errno);
        return false;
    }
    if (handset_running(r.board.dir)) {
        error = "a handset already runs in " + r.board.dir;
        return false;
    }
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + strerror(errno);
        return false;
    }
    const bool spawned = spawn_detached(board_args(r, pipe_fds[1]), r.board.dir, pipe_fds[1]);
    // The caller's own write end must go, or the read in wait_ready would never see the end of the
    // stream when the board dies.
    close(pipe_fds[1]);
    const bool up = spawned && wait_ready(pipe_fds[0], error);
    if (!spawned)
        error = "cannot start " + r.bin_dir + "/zel-board";
    close(pipe_fds[0]);
    return up;
}

bool handset_halt(const std::string& dir, std::string& error) {
    pid_t pid = 0;
    if (!handset_running(dir, &pid)) {
        // A board that was killed leaves its shared memory behind.
        const std::string name = read_line(handset_path(dir, kShmNameFile));
        if (!name.empty()) {
            shm_unlink(name.c_str());
            unlink(handset_path(dir, kShmNameFile).c_str());
        }
        error = "no handset runs in " + dir;
        return false;
    }
    // A pid of 0 would make kill signal the caller's own process group.
    if (pid > 0)
        kill(pid, SIGTERM);
    // Up to 500 looks 10 ms apart, about 5 s, for the board to end and its lock to go.
    for (int i = 0; i < 500 && handset_running(dir); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (handset_running(dir) && pid > 0) {
        kill(pid, SIGKILL);
        for (int i = 0; i < 100 && handset_running(dir); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A killed board cannot remove its shared memory, so that is done here; the name must be
        // read before the file that holds it is unlinked.
        const std::string name = read_line(handset_path(dir, kShmNameFile));
        if (!name.empty())
            shm_unlink(name.c_str());
        unlink(handset_path(dir, kShmNameFile).c_str());
    }
    return true;
}

bool board_request(const std::string& dir, const std::string& request, std::string& answer,
                   std::string& error) {
    if (!channel_request(dir, kBoardSocket, request, answer, error))
        return false;
    if (answer.rfind("ok", 0) == 0) {
        // "ok 42" gives "42"; a bare "ok" gives an empty answer.
        answer = answer.size() > 3 ? answer.substr(3) : "";
        return true;
    }
    error = answer.rfind("error: ", 0) == 0 ? answer.substr(7) : answer;
    return false;
}

} // namespace zel
