// A clock server that registers every handset and never ticks one: what a
// stuck zel-clockd looks like to its boards (it answers "ok" and keeps the
// connection, so only the count shows that nobody serves). For the clock
// server's tests and benchmarks; never part of a handset.
//   zel-stuck-clockd DIR PERIOD_US
// It listens where the real server for PERIOD_US would, so it must be up
// before the boards look, prints a line for each registration it takes, and
// exits once no handset has been registered with it for a few seconds.
#include "emu/clock/clock_server_link.h"
#include "emu/plumbing/local_channel.h"
#include "emu/plumbing/number_text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr auto kIdleExit = std::chrono::seconds(3);

// Reads the registration (its segment, passed with it, is closed unread)
// and answers as a server that took it.
bool take(int connection) {
    char buf[64];
    if (recv(connection, buf, sizeof buf, 0) <= 0)
        return false;
    return send(connection, "ok", 2, MSG_NOSIGNAL) == 2;
}

} // namespace

int main(int argc, char** argv) {
    uint32_t period_us = 0;
    std::string error;
    if (argc != 3 || !zel::parse_u32(argv[2], period_us, error)) {
        std::fprintf(stderr, "usage: zel-stuck-clockd DIR PERIOD_US %s\n", error.c_str());
        return 2;
    }
    const std::string socket_name = zel::clock_server_file(period_us, "sock");
    const int listener = zel::channel_listen(argv[1], socket_name.c_str(), error);
    if (listener < 0) {
        std::fprintf(stderr, "zel-stuck-clockd: %s\n", error.c_str());
        return 1;
    }
    std::vector<pollfd> polls{{listener, POLLIN, 0}};
    auto idle_since = std::chrono::steady_clock::now();
    while (polls.size() > 1 || std::chrono::steady_clock::now() - idle_since < kIdleExit) {
        if (poll(polls.data(), polls.size(), 100) <= 0)
            continue;
        for (size_t i = 1; i < polls.size(); ++i)
            if (polls[i].revents) { // a board closed its connection
                close(polls[i].fd);
                polls[i].fd = -1;
            }
        polls.erase(std::remove_if(polls.begin() + 1, polls.end(),
                                   [](const pollfd& p) { return p.fd < 0; }),
                    polls.end());
        if (polls[0].revents & POLLIN) {
            const int c = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0 && take(c)) {
                polls.push_back({c, POLLIN, 0});
                std::printf("registered\n");
                std::fflush(stdout);
            } else if (c >= 0)
                close(c);
        }
        if (polls.size() > 1)
            idle_since = std::chrono::steady_clock::now();
    }
    unlink((std::string(argv[1]) + "/" + socket_name).c_str());
    return 0;
}
