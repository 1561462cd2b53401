// The modem's socket. One thread polls the listener and every connection;
// it alone closes connections, under the mutex, so that a push from another
// thread never reaches a descriptor that was closed and reused.
#include "modem.h"

#include "emu/plumbing/handset_log.h"
#include "emu/plumbing/local_channel.h"
#include "emu/plumbing/modem_clock.h"
#include "emu/plumbing/modem_protocol.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zel {

namespace {

constexpr size_t kMaxPacket = 512;

void reply(int fd, const std::string& text) {
    // A peer that does not read its answer is its own loss; the modem does
    // not wait for it.
    send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

} // namespace

// At the bound, a newcomer takes the place of the unregistered connection
// idle the longest; registrations are kept, and when every place is one a
// newcomer is refused.
void modem_device::accept_one() {
    int fd = channel_accept(listener_, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    pid_t pid = 0;
    if (!channel_peer_is_own_user(fd, &pid)) {
        close(fd);
        return;
    }
    std::lock_guard guard(mutex_);
    if (connections_.size() >= kModemMaxConnections) {
        auto idlest = connections_.end();
        for (auto it = connections_.begin(); it != connections_.end(); ++it)
            if (!it->registered && (idlest == connections_.end() || it->last < idlest->last))
                idlest = it;
        if (idlest == connections_.end()) {
            channel_refuse(fd, "the modem serves " + std::to_string(kModemMaxConnections) +
                                   " registrations already");
            return;
        }
        close(idlest->fd);
        connections_.erase(idlest);
    }
    connections_.push_back({fd, pid, false, std::chrono::steady_clock::now()});
}

// A connection that never registered and asks nothing is dropped after the
// idle time-out; a registration waits for pairs and is kept. mutex_ held.
// What it returns lets the serving thread sleep until the next drop is due
// rather than look every second: a wake of an idle board costs tens of µs,
// and the registered extension's connection, the one most handsets have,
// is never dropped.
int modem_device::drop_idle_locked() {
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(connections_, [&](const connection& c) {
        if (c.registered || now - c.last < kModemIdleTimeout)
            return false;
        close(c.fd);
        return true;
    });
    int timeout_ms = -1;
    for (const connection& c : connections_) {
        if (c.registered)
            continue;
        const auto due =
            std::chrono::ceil<std::chrono::milliseconds>(c.last + kModemIdleTimeout - now);
        const int ms = static_cast<int>(std::max<int64_t>(due.count(), 1));
        timeout_ms = timeout_ms < 0 ? ms : std::min(timeout_ms, ms);
    }
    return timeout_ms;
}

void modem_device::serve_packet(const connection& c, const std::string& packet) {
    modem_message m;
    std::string why;
    if (!parse_modem_message(packet, m, why)) {
        refuse(c, why, packet);
        return;
    }
    switch (m.what) {
    case modem_message::kind::registration: {
        // Marked before the answer, so that nothing sent after the
        // extension heard "ok registered" can miss it.
        {
            std::lock_guard guard(mutex_);
            for (connection& x : connections_)
                x.registered |= x.fd == c.fd;
        }
        reply(c.fd, "ok registered");
        handset_log(dir_, "modem", "extension of pid " + std::to_string(c.pid) + " registered");
        return;
    }
    case modem_message::kind::request: {
        std::unique_lock guard(mutex_);
        const pair p = bases_locked();
        const int sent = send_bases_locked(p, c.pid);
        shared_.requests.fetch_add(1);
        guard.unlock();
        reply(c.fd, "ok");
        handset_log(dir_, "modem",
                    "bases request from pid " + std::to_string(c.pid) + ": (" +
                        std::to_string(p.tick) + ", " + stamp_utc_text(p.stamp) + ") sent to " +
                        std::to_string(sent));
        return;
    }
    case modem_message::kind::user_time:
        if (set_user_time(m.stamp, c.pid, why))
            reply(c.fd, "ok");
        else
            refuse(c, why, packet);
        return;
    }
}

void modem_device::refuse(const connection& c, const std::string& why, const std::string& packet) {
    reply(c.fd, "error: " + why);
    handset_log(dir_, "modem",
                "refused \"" + packet.substr(0, 80) + "\" from pid " + std::to_string(c.pid) +
                    ": " + why);
}

void modem_device::serve() {
    std::vector<pollfd> polls;
    std::string buf(kMaxPacket, '\0');
    while (!stop_.load()) {
        int timeout_ms;
        {
            std::lock_guard guard(mutex_);
            timeout_ms = drop_idle_locked();
            polls.assign({{wake_fd_, POLLIN, 0}, {listener_, POLLIN, 0}});
            for (const connection& c : connections_)
                polls.push_back({c.fd, POLLIN, 0});
        }
        if (poll(polls.data(), polls.size(), timeout_ms) <= 0)
            continue;
        if (polls[1].revents & POLLIN)
            accept_one();
        for (size_t i = 2; i < polls.size(); ++i) {
            if (!polls[i].revents)
                continue;
            const int fd = polls[i].fd;
            // MSG_TRUNC: the packet's whole length, so that one cut to the
            // buffer is refused rather than read as what its start says.
            const ssize_t n = recv(fd, buf.data(), buf.size(), MSG_DONTWAIT | MSG_TRUNC);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            std::unique_lock guard(mutex_);
            auto it = std::find_if(connections_.begin(), connections_.end(),
                                   [fd](const connection& c) { return c.fd == fd; });
            if (it == connections_.end())
                continue;
            if (n <= 0) {
                // The peer went away (or was cut off): forget it.
                if (it->registered)
                    handset_log(dir_, "modem",
                                "extension of pid " + std::to_string(it->pid) + " went away");
                close(fd);
                connections_.erase(it);
                continue;
            }
            it->last = std::chrono::steady_clock::now();
            connection c = *it;
            guard.unlock();
            if (static_cast<size_t>(n) > buf.size())
                refuse(c, "a message is at most " + std::to_string(kMaxPacket) + " bytes",
                       buf.substr(0, 80));
            else
                serve_packet(c, buf.substr(0, static_cast<size_t>(n)));
        }
    }
}

} // namespace zel
