/*
 * Runs zeltime in the background and reads its output through one pipe, with a deadline on each
 * wait for output. read_some adds what arrives to both pending_, which next_line consumes, and
 * seen_, which wait_for searches and output() returns. out_ becomes -1 once the output has ended,
 * and pid_ becomes -1 once finish has reaped the child, so later calls leave both alone.
 */
#include "zeltime_process.h"

#include "run_zeltime.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zel::test {

namespace {
constexpr auto kLineWait = std::chrono::seconds(10);
constexpr auto kTextWait = std::chrono::seconds(30);

int ms_until(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Never negative, since poll takes a negative timeout as no limit.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}
} // namespace

zeltime_process::zeltime_process(const std::string& handset, std::vector<std::string> args,
                                 streams read) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return;
    pid_ = spawn_zeltime({{"ZEL_HANDSET", handset}}, std::move(args), out[1],
                         read == streams::out_and_err ? out[1] : -1);
    // The child keeps its own copy; with this one open the pipe would never report its end.
    close(out[1]);
    out_ = out[0];
}

zeltime_process::~zeltime_process() {
    if (pid_ > 0) {
        // Until waitpid reaps it, an ended child keeps its pid, so the signal cannot reach another
        // process.
        kill(pid_, SIGINT);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0)
        close(out_);
}

bool zeltime_process::read_some(int timeout_ms) {
    pollfd p{out_, POLLIN, 0};
    // A timeout returns false with out_ still open, while the end of the output also closes it;
    // wait_for and finish tell the two apart by out_.
    if (out_ < 0 || poll(&p, 1, timeout_ms) != 1)
        return false;
    char buf[4096];
    const ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) {
        close(out_);
        out_ = -1;
        return false;
    }
    pending_.append(buf, static_cast<size_t>(n));
    seen_.append(buf, static_cast<size_t>(n));
    return true;
}

bool zeltime_process::next_line(std::string& line) {
    const auto deadline = std::chrono::steady_clock::now() + kLineWait;
    for (;;) {
        // Looks in pending_ before reading, as one read may bring several lines: "a\nbc" gives "a"
        // and keeps "bc" until its newline comes.
        const size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        const int left = ms_until(deadline);
        if (left == 0 || !read_some(left))
            return false;
    }
}

bool zeltime_process::wait_for(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + kTextWait;
    // Searches from the start of the output, so text that came earlier, or that next_line has
    // taken, is found at once.
    while (seen_.find(text) == std::string::npos) {
        const int left = ms_until(deadline);
        if (left == 0 || out_ < 0)
            return false;
        read_some(left);
    }
    return true;
}

void zeltime_process::signal(int sig) {
    if (pid_ > 0)
        kill(pid_, sig);
}

int zeltime_process::finish() {
    const auto deadline = std::chrono::steady_clock::now() + kTextWait;
    // Drained before the wait, or a child blocked on a full pipe could not exit. The deadline
    // bounds only the reading: waitpid blocks until the child ends, so a command that runs until
    // stopped needs signal() first.
    while (out_ >= 0 && ms_until(deadline) > 0)
        read_some(ms_until(deadline));
    if (pid_ <= 0)
        return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace zel::test
