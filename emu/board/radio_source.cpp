#include "radio_source.h"

#include "emu/plumbing/handset_log.h"
#include "emu/plumbing/local_channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zel {

radio_source::radio_source(std::string dir) : dir_(std::move(dir)) {}

radio_source::~radio_source() {
    if (listener_ >= 0) {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
    }
    if (thread_.joinable())
        thread_.join();
    for (int fd : subscribers_)
        close(fd);
}

bool radio_source::start(std::string& error) {
    listener_ = channel_listen(dir_, kRadioSocket, error);
    if (listener_ < 0)
        return false;
    thread_ = std::thread([this] { accept_loop(); });
    return true;
}

void radio_source::accept_loop() {
    for (;;) {
        const int c = channel_accept(listener_, SOCK_CLOEXEC);
        if (c == kAcceptClosed)
            return;
        if (c < 0)
            continue;
        if (subscriber_count() >= kRadioMaxSubscribers) {
            channel_refuse(c, "the radio layer source serves " +
                                  std::to_string(kRadioMaxSubscribers) + " registrations already");
            continue;
        }
        const timeval limit{2, 0};
        setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        // One word and nothing else; a longer packet is cut to the buffer,
        // and the whole length it had tells it apart.
        char buf[32];
        const ssize_t n = channel_peer_is_own_user(c) ? recv(c, buf, sizeof buf, MSG_TRUNC) : -1;
        if (n < 0 || static_cast<size_t>(n) > sizeof buf ||
            std::string(buf, static_cast<size_t>(n)) != kRadioRegister ||
            send(c, "ok registered", 13, MSG_NOSIGNAL) != 13) {
            close(c);
            continue;
        }
        std::lock_guard guard(mutex_);
        subscribers_.push_back(c);
        handset_log(dir_, "radio", "a radio interface layer registered");
    }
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
