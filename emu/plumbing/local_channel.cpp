#include "local_channel.h"

#include "handset_dir_handle.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace zel {

namespace {

constexpr size_t kMaxPacket = 64 * 1024;

bool make_address(const std::string& address, sockaddr_un& sun) {
    if (address.size() >= sizeof sun.sun_path)
        return false;
    std::memset(&sun, 0, sizeof sun);
    sun.sun_family = AF_UNIX;
    std::memcpy(sun.sun_path, address.c_str(), address.size() + 1);
    return true;
}

void set_timeout(int fd, int timeout_ms) {
    timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

} // namespace

bool channel_peer_is_own_user(int fd, pid_t* pid) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != geteuid())
        return false;
    if (pid)
        *pid = cred.pid;
    return true;
}

// The directory is opened and checked by its handle (handset_dir_handle.h):
// no socket is made in, or reached through, a directory that does not pass.
channel_path::channel_path(const std::string& dir, const char* name) {
    std::string untrusted;
    dir_fd = handset_dir_open(dir, untrusted).release();
    address = "/proc/self/fd/" + std::to_string(dir_fd) + "/" + name;
}

channel_path::~channel_path() {
    if (dir_fd >= 0)
        close(dir_fd);
}

int channel_listen(const std::string& dir, const char* name, std::string& error) {
    channel_path path(dir, name);
    sockaddr_un sun;
    if (path.dir_fd < 0 || !make_address(path.address, sun)) {
        error = "cannot name a socket in " + dir;
        return -1;
    }
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    unlinkat(path.dir_fd, name, 0);
    // The umask is the process's, shared by every thread: changed around
    // the bind, it would reach whatever another thread makes meanwhile (a
    // clock server started then made its directory 0600). Linux gives the
    // socket file the mode of the unbound socket less the umask, so the
    // socket is never wider than 0600, and it is then made exactly that.
    fchmod(fd, 0600);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&sun), sizeof sun) == 0 &&
                       fchmodat(path.dir_fd, name, 0600, 0) == 0;
    if (!bound || listen(fd, 16) != 0) {
        error = std::string("cannot listen on ") + dir + "/" + name + ": " + strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

namespace {

using steady = std::chrono::steady_clock;

// The answer to a packet of `length` bytes whose start `buf` holds (it is
// received with MSG_TRUNC, which gives the whole length): one longer than a
// request may be is refused, never read as what its start says.
std::string answer_packet(const std::string& buf, ssize_t length,
                          const std::function<std::string(const std::string&)>& handler) {
    if (static_cast<size_t>(length) > buf.size())
        return "error: a request is at most " + std::to_string(buf.size()) + " bytes";
    return handler(buf.substr(0, static_cast<size_t>(length)));
}

// One connection of an accept loop, served on a thread of its own.
struct served {
    int fd;
    bool busy = false;       // a request is being answered
    bool evicted = false;    // cut off to make room; its thread is ending
    steady::time_point last; // accepted, or last answered
};

struct live_connections {
    std::mutex mutex;
    std::condition_variable ended;
    std::list<served> list; // guarded by mutex; a thread keeps an iterator to its own
};

// Answers a peer of this user until it closes or the connection is shut
// down, keeping `self` up to date for the accept loop; the receive time-out
// set on the connection is its idle time-out.
void serve_tracked(live_connections& live, std::list<served>::iterator self,
                   const std::function<std::string(const std::string&)>& handler) {
    const int c = self->fd;
    std::string buf(kMaxPacket, '\0');
    while (channel_peer_is_own_user(c)) {
        ssize_t n = recv(c, buf.data(), buf.size(), MSG_TRUNC);
        if (n <= 0)
            break;
        {
            std::lock_guard guard(live.mutex);
            self->busy = true;
        }
        const std::string answer = answer_packet(buf, n, handler);
        const bool sent = send(c, answer.data(), answer.size(), MSG_NOSIGNAL) >= 0;
        std::lock_guard guard(live.mutex);
        self->busy = false;
        self->last = steady::now();
        if (!sent)
            break;
    }
    std::lock_guard guard(live.mutex);
    close(c); // under the lock, so that the number is not shut down once reused
    live.list.erase(self);
    live.ended.notify_all();
}

// Cuts off the connection idle the longest; false when every one is busy.
// live.mutex held.
bool evict_idlest(live_connections& live) {
    auto idlest = live.list.end();
    for (auto it = live.list.begin(); it != live.list.end(); ++it)
        if (!it->busy && !it->evicted && (idlest == live.list.end() || it->last < idlest->last))
            idlest = it;
    if (idlest == live.list.end())
        return false;
    shutdown(idlest->fd, SHUT_RDWR);
    idlest->evicted = true;
    return true;
}

void admit(live_connections& live, int c, const channel_limits& limits,
           const std::function<std::string(const std::string&)>& handler) {
    set_timeout(c, limits.idle_timeout_ms);
    std::unique_lock guard(live.mutex);
    // The evicted connection's thread is let go before another is made, so
    // that no more threads than places ever run.
    const auto room = [&] { return live.list.size() < limits.max_connections; };
    if (!room() &&
        (!evict_idlest(live) || !live.ended.wait_for(guard, std::chrono::seconds(1), room))) {
        guard.unlock();
        channel_refuse(c, "busy: " + std::to_string(limits.max_connections) +
                              " requests are being answered; try again");
        return;
    }
    auto self = live.list.insert(live.list.end(), served{c, false, false, steady::now()});
    try {
        std::thread([&live, self, &handler] { serve_tracked(live, self, handler); }).detach();
    } catch (const std::system_error&) {
        live.list.erase(self);
        guard.unlock();
        channel_refuse(c, "cannot start a thread for another connection now; try again");
    }
}

} // namespace

int channel_accept(int listener, int flags) {
    for (;;) {
        int c = accept4(listener, nullptr, nullptr, flags);
        if (c >= 0)
            return c;
        switch (errno) {
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
            continue;
        case EAGAIN:
            return kAcceptNone;
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            // The connection waits in the backlog; a caller that polls the
            // listener would find it ready again at once and spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return kAcceptNone;
        default:
            return kAcceptClosed;
        }
    }
}

void channel_refuse(int connection, const std::string& why) {
    const std::string answer = "error: " + why;
    send(connection, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // Closing with a request unread would reset the connection, and the
    // peer would lose the answer: take no more, and read what came.
    shutdown(connection, SHUT_RDWR);
    char buf[256];
    while (recv(connection, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
    close(connection);
}

void channel_accept_loop(int listener,
                         const std::function<std::string(const std::string&)>& handler,
                         channel_limits limits) {
    live_connections live;
    for (;;) {
        const int c = channel_accept(listener, SOCK_CLOEXEC);
        if (c == kAcceptClosed)
            break;
        if (c >= 0)
            admit(live, c, limits, handler);
    }
    // Whoever owns what the handler uses may free it once this returns: no
    // request may still be running then. Idle peers are cut off, a request
    // being answered runs to its end.
    std::unique_lock guard(live.mutex);
    for (const served& s : live.list)
        shutdown(s.fd, SHUT_RDWR);
    live.ended.wait(guard, [&] { return live.list.empty(); });
}

int channel_subscribe(const std::string& dir, const char* name, int timeout_ms) {
    channel_path path(dir, name);
    sockaddr_un sun;
    if (path.dir_fd < 0 || !make_address(path.address, sun))
        return -1;
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    set_timeout(fd, timeout_ms);
    char answer[64];
    ssize_t n = -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&sun), sizeof sun) == 0 &&
        send(fd, "register", 8, MSG_NOSIGNAL) == 8)
        n = recv(fd, answer, sizeof answer, 0);
    if (n <= 0 || std::string(answer, static_cast<size_t>(n)) != "ok registered") {
        close(fd);
        return -1;
    }
    return fd;
}

bool channel_request(const dir_handle& dir, const char* name, const std::string& request,
                     std::string& answer, std::string& error, int timeout_ms) {
    sockaddr_un sun;
    if (!dir || !make_address(dir.at(name), sun)) {
        error = "no handset runs in " + dir.path();
        return false;
    }
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    set_timeout(fd, timeout_ms);
    if (connect(fd, reinterpret_cast<sockaddr*>(&sun), sizeof sun) != 0) {
        error = "no handset answers in " + dir.path();
        close(fd);
        return false;
    }
    std::string buf(kMaxPacket, '\0');
    // A server that refuses the connection answers before the request and
    // closes: the send then fails, and the refusal waits to be read.
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    const ssize_t n = recv(fd, buf.data(), buf.size(), 0);
    close(fd);
    if (n <= 0) {
        error = "the handset in " + dir.path() + " did not answer";
        return false;
    }
    answer = buf.substr(0, static_cast<size_t>(n));
    return true;
}

bool channel_request(const std::string& dir, const char* name, const std::string& request,
                     std::string& answer, std::string& error, int timeout_ms) {
    return channel_request(handset_dir_open(dir), name, request, answer, error, timeout_ms);
}

} // namespace zel
