/*
 * Carries text requests and answers between processes over Unix seqpacket sockets in a handset
 * directory. Listener, subscriber and requester each build a channel_path first and use its
 * address while that object lives, because the address leads through its open descriptor. On the
 * server side each accepted connection gets a thread that checks the peer's user, then repeats
 * receive, handler and send until one end stops. Packet boundaries are the message boundaries, so
 * no length or terminator is sent.
 */
#include "local_channel.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zel {

namespace {

// Receive buffer for requests and answers alike. A seqpacket receive drops what does not fit, so a
// longer packet would arrive cut to 65536 bytes.
constexpr size_t kMaxPacket = 64 * 1024;

bool make_address(const std::string& address, sockaddr_un& sun) {
    // Equality is refused too, which keeps room for the terminating zero: with a 108-byte
    // sun_path, 107 characters fit and 108 do not.
    if (address.size() >= sizeof sun.sun_path)
        return false;
    std::memset(&sun, 0, sizeof sun);
    sun.sun_family = AF_UNIX;
    std::memcpy(sun.sun_path, address.c_str(), address.size() + 1);
    return true;
}

// The kernel supplies the peer's user, so the peer cannot claim another. A failed query counts as
// a stranger.
bool peer_is_own_user(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}

void set_timeout(int fd, int timeout_ms) {
    // 1500 ms becomes 1 s and 500000 µs. The limit holds for each blocking call by itself, not for
    // a whole exchange.
    timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

} // namespace

channel_path::channel_path(const std::string& dir, const char* name) {
    dir_fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // With descriptor 7 and name "ctl" this is "/proc/self/fd/7/ctl", however long `dir` is. If
    // the open failed the text is useless, so callers test dir_fd first.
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
    // bind refuses a name that exists, so a socket file left by an earlier run has to go first.
    // Finding none is normal.
    unlinkat(path.dir_fd, name, 0);
    // Leaves the socket file 0600 from the moment bind creates it. The mask belongs to the whole
    // process, hence the restore right after.
    mode_t old = umask(0177);
    int bound = bind(fd, reinterpret_cast<sockaddr*>(&sun), sizeof sun);
    umask(old);
    if (bound != 0 || listen(fd, 16) != 0) {
        error = std::string("cannot listen on ") + dir + "/" + name + ": " + strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

namespace {

// Answers requests until the peer closes or the connection is shut down.
void serve_requests(int connection,
                    const std::function<std::string(const std::string&)>& handler) {
    std::string buf(kMaxPacket, '\0');
    for (;;) {
        ssize_t n = recv(connection, buf.data(), buf.size(), 0);
        if (n <= 0)
            break;
        std::string answer = handler(buf.substr(0, static_cast<size_t>(n)));
        if (send(connection, answer.data(), answer.size(), MSG_NOSIGNAL) < 0)
            break;
    }
}

// The connections an accept loop serves, each on a thread of its own.
struct live_connections {
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<int> fds; // open, being served
};

} // namespace

// Takes over `connection`: it is closed here whether or not the peer was served.
void channel_serve(int connection, const std::function<std::string(const std::string&)>& handler) {
    if (peer_is_own_user(connection))
        serve_requests(connection, handler);
    close(connection);
}

void channel_accept_loop(int listener,
                         const std::function<std::string(const std::string&)>& handler) {
    live_connections live;
    for (;;) {
        int c = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) {
            // These concern one call or one client that left early. Other errors end the loop,
            // among them the one a shut-down listener gives.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break;
        }
        {
            // Recorded before its thread starts, so the thread's erase finds it and the final wait
            // cannot overlook it.
            std::lock_guard guard(live.mutex);
            live.fds.push_back(c);
        }
        std::thread([&live, &handler, c] {
            if (peer_is_own_user(c))
                serve_requests(c, handler);
            std::lock_guard guard(live.mutex);
            std::erase(live.fds, c);
            close(c); // under the lock, so that the number is not shut down once reused
            // Still under the lock, so the waiting loop cannot return and destroy `live` during
            // this call.
            live.ended.notify_all();
        }).detach();
    }
    // Whoever owns what the handler uses may free it once this returns: no
    // request may still be running then. Idle peers are cut off, a request
    // being answered runs to its end.
    std::unique_lock guard(live.mutex);
    // Shutdown makes a blocked recv return 0 while the descriptor stays with its thread, which
    // closes it. A handler still running finishes, but its answer can no longer be sent.
    for (int c : live.fds)
        shutdown(c, SHUT_RDWR);
    live.ended.wait(guard, [&] { return live.fds.empty(); });
}

int channel_subscribe(const std::string& dir, const char* name, int timeout_ms) {
    channel_path path(dir, name);
    sockaddr_un sun;
    if (path.dir_fd < 0 || !make_address(path.address, sun))
        return -1;
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Set before connect, so the limit covers that as well, and it stays on the socket the caller
    // receives and must close.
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

bool channel_request(const std::string& dir, const char* name, const std::string& request,
                     std::string& answer, std::string& error, int timeout_ms) {
    channel_path path(dir, name);
    sockaddr_un sun;
    if (path.dir_fd < 0 || !make_address(path.address, sun)) {
        error = "no handset runs in " + dir;
        return false;
    }
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    set_timeout(fd, timeout_ms);
    if (connect(fd, reinterpret_cast<sockaddr*>(&sun), sizeof sun) != 0) {
        error = "no handset answers in " + dir;
        close(fd);
        return false;
    }
    std::string buf(kMaxPacket, '\0');
    ssize_t n = -1;
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) >= 0)
        n = recv(fd, buf.data(), buf.size(), 0);
    close(fd);
    // Covers a failed send (n is still -1), a timeout, a closed peer and an empty answer, which
    // looks the same as a close.
    if (n <= 0) {
        error = "the handset in " + dir + " did not answer";
        return false;
    }
    answer = buf.substr(0, static_cast<size_t>(n));
    return true;
}

} // namespace zel
