/*
 * Opens bare SOCK_SEQPACKET connections to a channel's socket and tells whether the far end has
 * closed one.
 */
#include "raw_connection.h"

#include "emu/plumbing/local_channel.h"

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zel::test {

int connect_raw(const std::string& dir, const char* name) {
    channel_path path(dir, name);
    sockaddr_un sun{};
    sun.sun_family = AF_UNIX;
    std::strncpy(sun.sun_path, path.address.c_str(), sizeof sun.sun_path - 1);
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&sun), sizeof sun) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool closed_by_server(int fd) {
    char c;
    const timeval wait{0, 20000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    // A silent but open peer times out with -1 and a waiting message gives 1, so neither counts as
    // closed.
    return recv(fd, &c, 1, 0) == 0;
}

} // namespace zel::test
