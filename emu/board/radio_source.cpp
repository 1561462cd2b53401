#include "radio_source.h"

#include "emu/plumbing/handset_log.h"
#include "emu/plumbing/local_channel.h"
#include "emu/plumbing/printable_text.h"

#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zel {

radio_source::radio_source(std::string dir) : dir_(std::move(dir)) {}

radio_source::~radio_source() {
    // The thread is ended before the listener is closed, so that it never
    // polls or accepts on a number that may be reused.
    if (listener_ >= 0)
        shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        close(listener_);
    for (int fd : subscribers_)
        close(fd);
}

bool radio_source::start(std::string& error) {
    listener_ = channel_listen(dir_, kRadioSocket, error);
    if (listener_ < 0)
        return false;
    // Polled with the waiting connections: an accept never blocks the rest.
    fcntl(listener_, F_SETFL, fcntl(listener_, F_GETFL) | O_NONBLOCK);
    thread_ = std::thread([this] { accept_loop(); });
    return true;
}

void radio_source::accept_loop() {
    std::vector<pending> waiting;
    std::vector<pollfd> polls;
    for (;;) {
        // Those that waited their time are dropped; the poll wakes for the
        // next one due.
        const auto now = std::chrono::steady_clock::now();
        std::erase_if(waiting, [&](const pending& p) {
            if (now - p.since < kRadioRegisterWait)
                return false;
            close(p.fd);
            return true;
        });
        int timeout_ms = -1;
        polls.assign({{listener_, POLLIN, 0}});
        for (const pending& p : waiting) {
            const auto due =
                std::chrono::ceil<std::chrono::milliseconds>(p.since + kRadioRegisterWait - now);
            const int ms = static_cast<int>(std::max<int64_t>(due.count(), 1));
            timeout_ms = timeout_ms < 0 ? ms : std::min(timeout_ms, ms);
            polls.push_back({p.fd, POLLIN, 0});
        }
        if (poll(polls.data(), polls.size(), timeout_ms) <= 0)
            continue;
        for (size_t i = 1; i < polls.size(); ++i) {
            if (!polls[i].revents)
                continue;
            const int fd = polls[i].fd;
            std::erase_if(waiting, [fd](const pending& p) { return p.fd == fd; });
            take_registration(fd);
        }
        // A non-blocking accept on a listener that was shut down says only
        // that nothing is there; the poll says it is shut down.
        if (polls[0].revents & (POLLHUP | POLLERR | POLLNVAL))
            break;
        if (polls[0].revents) {
            const int c = channel_accept(listener_, SOCK_CLOEXEC);
            if (c == kAcceptClosed)
                break;
            if (c >= 0) {
                make_room(waiting);
                waiting.push_back({c, std::chrono::steady_clock::now()});
            }
        }
    }
    for (const pending& p : waiting)
        close(p.fd);
}

// Makes room for a newcomer: at the bound, the connection waiting the
// longest is dropped.
void radio_source::make_room(std::vector<pending>& waiting) {
    if (waiting.size() < kRadioMaxPending)
        return;
    close(waiting.front().fd);
    waiting.erase(waiting.begin());
}

// The first packet of a connection: a registration, or refused.
void radio_source::take_registration(int c) {
    // A longer packet is cut to the buffer, and the whole length it had
    // (MSG_TRUNC) tells it apart.
    char buf[kRadioMaxRequest];
    const ssize_t n =
        channel_peer_is_own_user(c) ? recv(c, buf, sizeof buf, MSG_TRUNC | MSG_DONTWAIT) : -1;
    if (n <= 0) { // another user's, or gone
        close(c);
        return;
    }
    const std::string_view packet(buf, std::min(sizeof buf, static_cast<size_t>(n)));
    std::string why;
    if (!parse_radio_registration(packet, static_cast<size_t>(n), why)) {
        refuse(c, why, packet);
        return;
    }
    if (subscriber_count() >= kRadioMaxSubscribers) {
        refuse(c,
               "the radio layer source serves " + std::to_string(kRadioMaxSubscribers) +
                   " registrations already",
               packet);
        return;
    }
    // What deliver() sends waits this long at most for a slow reader.
    const timeval limit{2, 0};
    setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    {
        // Kept before the answer, so that no notification delivered after
        // the layer heard "ok registered" can miss it.
        std::lock_guard guard(mutex_);
        subscribers_.push_back(c);
        if (send(c, "ok registered", 13, MSG_NOSIGNAL | MSG_DONTWAIT) != 13) {
            subscribers_.pop_back();
            close(c);
            return;
        }
    }
    handset_log(dir_, "radio", "a radio interface layer registered");
}

void radio_source::refuse(int fd, const std::string& why, std::string_view packet) {
    channel_refuse(fd, why);
    const std::string line =
        refusals_.take("refused \"" + printable_text(packet, 40) + "\": " + why);
    if (!line.empty())
        handset_log(dir_, "radio", line);
}

// Registrations whose peer went away are forgotten first, so that they never
// keep a live one out.
size_t radio_source::subscriber_count() {
    std::lock_guard guard(mutex_);
    std::erase_if(subscribers_, [](int fd) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR))) {
            close(fd);
            return true;
        }
        return false;
    });
    return subscribers_.size();
}

int radio_source::deliver(const ril_nitz_record& record) {
    const std::string packet = nitz_message(record);
    std::lock_guard guard(mutex_);
    int delivered = 0;
    for (auto it = subscribers_.begin(); it != subscribers_.end();) {
        if (send(*it, packet.data(), packet.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(packet.size())) {
            ++delivered;
            ++it;
        } else {
            close(*it);
            it = subscribers_.erase(it);
        }
    }
    handset_log(dir_, "radio",
                "network time " + nitz_hex(record) + " delivered to " + std::to_string(delivered));
    return delivered;
}

} // namespace zel
