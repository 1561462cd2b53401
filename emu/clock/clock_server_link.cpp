/*
 * Picks the server directory, makes it usable and carries out the board's half of a registration
 * over a local socket. The period is part of the socket's file name, so directory and period
 * together select the server. Registering readies the directory, connects, sends one message that
 * carries the segment's descriptor and waits for an answer beginning with "ok"; the connected
 * socket then goes to the caller. No state is kept here between calls.
 */
#include "clock_server_link.h"

#include "clock_registration.h"
#include "emu/plumbing/handset_dir.h"
#include "emu/plumbing/handset_dir_handle.h"
#include "emu/plumbing/local_channel.h"
#include "emu/process/detached_spawn.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zel {

namespace {

constexpr int kRegisterTimeoutMs = 500;

bool send_with_fd(int socket_fd, const std::string& text, int fd) {
    iovec iov{const_cast<char*>(text.data()), text.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    // CMSG_FIRSTHDR reads msg_control and msg_controllen, so both must be set before it; with too
    // small a length it would give null.
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
    // MSG_NOSIGNAL turns a peer that has already closed into a failed send, where SIGPIPE would by
    // default end the process.
    return sendmsg(socket_fd, &msg, MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

} // namespace

std::string clock_server_dir_from_env() {
    if (const char* dir = std::getenv(kClockServerEnv); dir && *dir)
        return std::strcmp(dir, kClockServerOff) == 0 ? std::string() : std::string(dir);
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/')
        return std::string(run) + "/zel-time";
    return "/tmp/zel-time-" + std::to_string(geteuid());
}

std::string clock_server_file(uint32_t period_us, const char* suffix) {
    return "clock-" + std::to_string(period_us) + "us." + suffix;
}

bool clock_server_dir_ready(const std::string& dir, std::string& error) {
    // mkdir takes the umask off the mode: what it made, or what was found,
    // is set right by its handle.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make the clock server directory " + dir + ": " + strerror(errno);
        return false;
    }
    const dir_handle handle = handset_dir_open(dir, error);
    struct stat st {};
    if (!handle)
        return false;
    // The mask takes in the set-id and sticky bits too, so 01700 is also reset to 0700. Working on
    // the handle changes the directory that was opened, even if the path has since come to name
    // another.
    if (fstat(handle.fd(), &st) != 0 ||
        ((st.st_mode & 07777) != 0700 && fchmod(handle.fd(), 0700) != 0)) {
        error = "cannot make the clock server directory " + dir + " mode 0700: " + strerror(errno);
        return false;
    }
    return true;
}

int clock_server_register(const std::string& dir, uint32_t period_us, int segment_fd,
                          std::string& error, bool& nobody) {
    nobody = false;
    if (!clock_server_dir_ready(dir, error))
        return -1;
    const std::string name = clock_server_file(period_us, "sock");
    channel_path path(dir, name.c_str());
    sockaddr_un sun{};
    sun.sun_family = AF_UNIX;
    // The strict bound leaves room for the terminating null, which the copy below includes.
    if (path.dir_fd < 0 || path.address.size() >= sizeof sun.sun_path) {
        error = "no clock server directory " + dir;
        nobody = true;
        return -1;
    }
    std::memcpy(sun.sun_path, path.address.c_str(), path.address.size() + 1);
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("no socket: ") + strerror(errno);
        return -1;
    }
    // 500 ms becomes 500000 µs, which fits tv_usec as it must stay below one million. The limit
    // holds for each blocking call, not for the registration as a whole.
    timeval tv{0, kRegisterTimeoutMs * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (connect(fd, reinterpret_cast<sockaddr*>(&sun), sizeof sun) != 0) {
        // ENOENT means no socket file, ECONNREFUSED a file with no listener behind it. errno is
        // read first, before building the text or closing can change it.
        nobody = errno == ENOENT || errno == ECONNREFUSED;
        error = "no clock server answers on " + dir + "/" + name;
        close(fd);
        return -1;
    }
    char answer[256];
    ssize_t n = -1;
    if (send_with_fd(fd, clock_registration_text(), segment_fd))
        n = recv(fd, answer, sizeof answer - 1, 0);
    // A failed send leaves n at -1, so it gets the same message as a timeout or a connection
    // closed unanswered; any other answer becomes the error text itself.
    if (n <= 0 || std::strncmp(answer, "ok", 2) != 0) {
        error = n > 0 ? std::string(answer, static_cast<size_t>(n))
                      : "the clock server on " + dir + "/" + name + " did not answer";
        close(fd);
        return -1;
    }
    return fd;
}

bool clock_server_start(const std::string& bin_dir, const std::string& dir, uint32_t period_us) {
    return spawn_detached(
        {bin_dir + "/zel-clockd", "--dir", dir, "--period-us", std::to_string(period_us)},
        "/dev/null", {});
}

} // namespace zel
