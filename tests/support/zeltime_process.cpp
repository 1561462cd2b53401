#include "support/zeltime_process.h"

#include "support/run_zeltime.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zel::test {

namespace {
constexpr auto kLineWait = std::chrono::seconds(10);
}

zeltime_process::zeltime_process(const std::string& handset, std::vector<std::string> args) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return;
    pid_ = spawn_zeltime({{"ZEL_HANDSET", handset}}, std::move(args), out[1]);
    close(out[1]);
    out_ = out[0];
}

zeltime_process::~zeltime_process() {
    if (pid_ > 0) {
        kill(pid_, SIGINT);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0)
        close(out_);
}

bool zeltime_process::next_line(std::string& line) {
    const auto deadline = std::chrono::steady_clock::now() + kLineWait;
    for (;;) {
        const size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{out_, POLLIN, 0};
        if (out_ < 0 || left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) != 1)
            return false;
        char buf[4096];
        const ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0)
            return false;
        pending_.append(buf, static_cast<size_t>(n));
    }
}

} // namespace zel::test
