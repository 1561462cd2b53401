// The extension's connection to the modem: a seqpacket socket on
// DIR/modem.sock, registered once and then only read. When the board goes
// away the thread notices the closed socket and registers again once a
// modem answers; when the handset directory itself is gone it ends.
#include "extension.h"

#include "emu/plumbing/handset_log.h"
#include "emu/plumbing/local_channel.h"
#include "emu/plumbing/modem_protocol.h"
#include "peer.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace zel::peer {

namespace {

constexpr int kRetryMs = 500;
constexpr int kReadPollMs = 5000;
constexpr size_t kMaxPacket = 512;

int connect_registered(const std::string& dir) {
    return channel_subscribe(dir, kModemSocket, kModemTimeoutMs);
}

void deliver_packet(const std::string& packet, set_apps_bases_fn deliver) {
    uint32_t tick;
    uint64_t stamp;
    if (!deliver || !parse_bases_message(packet, tick, stamp))
        return;
    const time_stamp pair{static_cast<uint32_t>(stamp), static_cast<uint32_t>(stamp >> 32)};
    deliver(tick, &pair);
}

void run(int fd, set_apps_bases_fn deliver) {
    const std::string dir = handset_dir();
    std::string buf(kMaxPacket, '\0');
    for (;;) {
        if (fd < 0) {
            struct stat st;
            if (stat(dir.c_str(), &st) != 0)
                return; // the handset is gone for good
            fd = connect_registered(dir);
            if (fd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMs));
                continue;
            }
            handset_log(dir, "extension", "registered again with the modem");
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, kReadPollMs);
        if (ready == 0 || (ready < 0 && errno == EINTR))
            continue;
        const ssize_t n = ready > 0 ? recv(fd, buf.data(), buf.size(), MSG_DONTWAIT) : -1;
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0) {
            close(fd);
            fd = -1;
            handset_log(dir, "extension", "lost the modem; registering again when it answers");
            continue;
        }
        deliver_packet(buf.substr(0, static_cast<size_t>(n)), deliver);
    }
}

} // namespace

void extension_start(set_apps_bases_fn deliver) {
    const std::string dir = handset_dir();
    const int fd = connect_registered(dir);
    const std::string pid = std::to_string(getpid());
    handset_log(dir, "extension",
                fd >= 0 ? "registered with the modem for pid " + pid
                        : "the modem does not answer pid " + pid + "; trying again");
    if (!deliver)
        handset_log(dir, "extension",
                    "no time_tod_set_apps_bases in pid " + pid + "; its pairs are dropped");
    std::thread(run, fd, deliver).detach();
}

} // namespace zel::peer
