// Local channels of a handset: Unix seqpacket sockets in the handset
// directory, never a network port. A request is one packet of text, the
// answer one packet. The server accepts only peers of its own user
// (SO_PEERCRED), and a peer that goes away is noticed, never waited on.
#ifndef ZEL_EMU_PLUMBING_LOCAL_CHANNEL_H
#define ZEL_EMU_PLUMBING_LOCAL_CHANNEL_H

#include "handset_dir_handle.h"

#include <functional>
#include <string>
#include <sys/types.h>

namespace zel {

// Whether the peer of the connected socket `fd` runs as this process's
// effective user (SO_PEERCRED), its pid in `pid` when it does. Every server
// of the handset's channels admits only such peers: this is the one check.
bool channel_peer_is_own_user(int fd, pid_t* pid = nullptr);

// Socket addresses have a short length limit, so a socket is named through
// /proc/self/fd/N/NAME, N an open descriptor of its directory.
struct channel_path {
    explicit channel_path(const std::string& dir, const char* name);
    ~channel_path();
    channel_path(const channel_path&) = delete;
    channel_path& operator=(const channel_path&) = delete;
    std::string address; // short form for bind and connect
    int dir_fd = -1;
};

// Listens on DIR/NAME (mode 0600); returns the listening socket or -1.
int channel_listen(const std::string& dir, const char* name, std::string& error);

// What one accept loop serves at once. A peer that keeps a connection open
// without asking anything costs a thread, so connections are bounded and an
// idle one is dropped; at the bound a newcomer takes the place of the one
// idle the longest, so that a flood of idle connections never keeps a real
// request out. Only when every place is busy answering is a newcomer
// refused, with an "error: " answer.
struct channel_limits {
    size_t max_connections = 32;
    int idle_timeout_ms = 30000;
};

// Accepts connections on a listening socket, each served on a thread of its
// own, until the socket is shut down; then cuts off the connections still
// open and returns once none is being served, so that what the handler
// uses may be freed. A thread that cannot be made refuses its connection;
// the loop goes on.
void channel_accept_loop(int listener,
                         const std::function<std::string(const std::string&)>& handler,
                         channel_limits limits = {});

// Accepts one connection (accept4 with `flags`): its descriptor, else
// kAcceptNone when there is none to take now (a non-blocking listener with
// nothing pending, or a lack of descriptors or memory, which is waited out
// a little first so that a caller polling the listener does not spin), or
// kAcceptClosed once the listener is shut down.
inline constexpr int kAcceptNone = -1;
inline constexpr int kAcceptClosed = -2;
int channel_accept(int listener, int flags);

// Answers "error: WHY" on a connection that will not be served, without
// waiting for the peer, and closes it.
void channel_refuse(int connection, const std::string& why);

// Connects to DIR/NAME and registers for what the server pushes: sends
// "register" and expects "ok registered". The connected socket, with
// `timeout_ms` on its sends and receives, or -1.
int channel_subscribe(const std::string& dir, const char* name, int timeout_ms);

// One request and its answer; false (and error) when nobody answers within
// `timeout_ms`.
bool channel_request(const dir_handle& dir, const char* name, const std::string& request,
                     std::string& answer, std::string& error, int timeout_ms = 5000);
// The same in the directory at `dir`, opened for this one request.
bool channel_request(const std::string& dir, const char* name, const std::string& request,
                     std::string& answer, std::string& error, int timeout_ms = 5000);

} // namespace zel

#endif
